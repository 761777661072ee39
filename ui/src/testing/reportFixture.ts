// Small reports for tests: an empty document with one A4 page, and builders
// for the records the tests vary.
import type { ColorRegion, DocumentInspection, PageInfo, SpotPath } from "../report";

export function a4Page(number = 1, changes: Partial<PageInfo> = {}): PageInfo {
  const box = { x: 0, y: 0, width: 595.276, height: 841.89 };
  return {
    number,
    user_unit: 1,
    rotation: 0,
    media_box: box,
    crop_box: box,
    trim_box: null,
    bleed_box: null,
    art_box: null,
    bleed_margins: null,
    ...changes,
  };
}

export function emptyReport(changes: Partial<DocumentInspection> = {}): DocumentInspection {
  return {
    file_name: "job.pdf",
    pdf_version: "PDF 1.7",
    pdf_x_claim: null,
    output_intent: null,
    output_intents: [],
    icc_based_profiles: [],
    metadata: {
      title: null,
      author: null,
      subject: null,
      keywords: null,
      creator: null,
      producer: null,
      created: null,
      modified: null,
      trapped: null,
      gts_pdfx_version: null,
      language: null,
      xmp_present: false,
      xmp_fields: {},
    },
    pages: [a4Page(1)],
    color_spaces: [],
    spot_inks: [],
    fonts: [],
    images: [],
    colors: [],
    spot_paths: [],
    color_regions: [],
    printing_annotations: [],
    encrypted: false,
    trailer_id: null,
    transparency: [],
    actions: [],
    inspection_complete: true,
    limitations: [],
    ...changes,
  };
}

export function spotPath(ink: string, page = 1, changes: Partial<SpotPath> = {}): SpotPath {
  return {
    page,
    ink,
    paint: "Fill",
    bbox: { x: 10, y: 10, width: 20, height: 20 },
    line_width_pt: null,
    overprint: false,
    tint: 1,
    ...changes,
  };
}

export function colorRegion(
  space: string,
  components: number[],
  changes: Partial<ColorRegion> = {},
): ColorRegion {
  return {
    page: 1,
    space,
    components,
    paint: "Fill",
    bbox: { x: 0, y: 0, width: 5, height: 5 },
    line_width_pt: 1,
    overprint: false,
    ...changes,
  };
}
