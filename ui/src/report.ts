// The inspection report as the core answers it ("inspect_pdf", "rename_spot").
// Every key is always present; absent values are null. The types are
// generated from the contract's report schema (contract/report.schema.json).
export type {
  BleedMargins,
  ColorRegion,
  ColorValue,
  DocumentInspection,
  DocumentMetadata,
  FontResource,
  IccBasedProfile,
  IccProfile,
  ImageResource,
  OutputIntent,
  PageInfo,
  PdfBox,
  PrintingAnnotation,
  SpotAlternate,
  SpotInk,
  SpotPath,
} from "./contract/generated";
