// The PDFs in a folder and every folder below it, found by their ".pdf"
// name in any letter case, in path order.
import { readdirSync } from "node:fs";
import { join } from "node:path";

export function pdfsBelow(folder) {
  const found = [];
  for (const entry of readdirSync(folder, { withFileTypes: true })) {
    const path = join(folder, entry.name);
    if (entry.isDirectory()) found.push(...pdfsBelow(path));
    else if (entry.isFile() && entry.name.toLowerCase().endsWith(".pdf")) found.push(path);
  }
  return found.sort();
}
