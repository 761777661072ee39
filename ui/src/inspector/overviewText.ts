// Texts of the Overview tab that take more than a field: output intent and
// ICC profile cards, and the metadata rows.
import { pagesLabel } from "../format";
import type { DocumentMetadata, IccBasedProfile, OutputIntent } from "../report";

function isSet(value: string | null | undefined): value is string {
  return typeof value === "string" && value !== "";
}

export function outputIntentName(intent: OutputIntent, index: number): string {
  const candidates = [intent.identifier, intent.condition, intent.info, intent.profile?.description];
  return candidates.find(isSet) ?? `Output intent ${index + 1}`;
}

export function outputIntentDetails(intent: OutputIntent): string[] {
  const lines: string[] = [];
  const description = intent.profile?.description;
  if (isSet(description) && description !== intent.identifier) lines.push(`ICC: ${description}`);
  if (isSet(intent.condition) && intent.condition !== intent.identifier) {
    lines.push(`Condition: ${intent.condition}`);
  }
  if (isSet(intent.info) && intent.info !== intent.identifier && intent.info !== intent.condition) {
    lines.push(`Info: ${intent.info}`);
  }
  let profileLine = intent.embedded_profile
    ? "Embedded ICC profile"
    : intent.external_profile
      ? "Externally referenced profile"
      : "Profile not embedded";
  if (isSet(intent.profile?.color_space)) profileLine += ` · ${intent.profile.color_space}`;
  if (isSet(intent.profile?.version)) profileLine += ` · ICC v${intent.profile.version}`;
  if (isSet(intent.subtype)) profileLine += ` · ${intent.subtype}`;
  lines.push(profileLine);
  if (isSet(intent.registry)) lines.push(`Registry: ${intent.registry}`);
  return lines;
}

export function roleLabel(role: string): string {
  return role === "ICCBased" ? "ICCBased artwork" : role.replace("Default", "Default ");
}

export function iccProfileName(entry: IccBasedProfile): string {
  return isSet(entry.profile.description) ? entry.profile.description : "Unnamed ICC profile";
}

export function iccProfileDetail(entry: IccBasedProfile): string {
  let line = `${roleLabel(entry.role)} · ${pagesLabel(entry.pages)}`;
  if (isSet(entry.profile.color_space)) line += ` · ${entry.profile.color_space}`;
  if (isSet(entry.profile.version)) line += ` · ICC v${entry.profile.version}`;
  return line;
}

export type LabelledValue = [label: string, value: string];

const xmpRows: readonly LabelledValue[] = [
  ["Title", "dc:title"],
  ["Creator", "dc:creator"],
  ["Description", "dc:description"],
  ["Creator tool", "xmp:CreatorTool"],
  ["Created", "xmp:CreateDate"],
  ["Modified", "xmp:ModifyDate"],
  ["Document ID", "xmpMM:DocumentID"],
  ["Instance ID", "xmpMM:InstanceID"],
];

const infoRows: readonly [string, keyof DocumentMetadata][] = [
  ["Title", "title"],
  ["Author", "author"],
  ["Subject", "subject"],
  ["Keywords", "keywords"],
  ["Creator", "creator"],
  ["Producer", "producer"],
  ["Created", "created"],
  ["Modified", "modified"],
  ["Trapped", "trapped"],
  ["Language", "language"],
];

export function xmpFieldRows(metadata: DocumentMetadata): LabelledValue[] {
  return xmpRows
    .filter(([, key]) => isSet(metadata.xmp_fields[key]))
    .map(([label, key]) => [label, metadata.xmp_fields[key]]);
}

export function infoFieldRows(metadata: DocumentMetadata): LabelledValue[] {
  const rows: LabelledValue[] = [];
  for (const [label, key] of infoRows) {
    const value = metadata[key];
    if (isSet(value as string | null)) rows.push([label, value as string]);
  }
  return rows;
}

export function pdfaClaim(metadata: DocumentMetadata): string | null {
  const part = metadata.xmp_fields["pdfaid:part"];
  if (part === undefined) return null;
  // Conformance levels are written in lower case, as in PDF/A-2b.
  return `PDF/A-${part}${(metadata.xmp_fields["pdfaid:conformance"] ?? "").toLowerCase()}`;
}

export function pdfuaClaim(metadata: DocumentMetadata): string | null {
  const part = metadata.xmp_fields["pdfuaid:part"];
  return part === undefined ? null : `PDF/UA-${part}`;
}
