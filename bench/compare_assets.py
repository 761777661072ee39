#!/usr/bin/env python3
"""Measure how well veltrine-cli's image and font facts agree with poppler.

For every PDF under the corpus folder, runs `veltrine-cli inspect`,
`pdfimages -list` and `pdffonts`, then compares:

  images  multiset of (page, width, height) placements of image XObjects
          (inline images are left out on both sides); veltrine records whose
          size is 0x0 (Width/Height written indirectly) count as "unknown
          size" and are matched on page alone.
          agreement = matched / max(poppler rows, veltrine rows)
  fonts   set of (name without subset prefix, embedded); veltrine's null
          embedded is read as "no", as pdffonts prints it.
          precision = veltrine pairs found in pdffonts
          recall    = pdffonts names found in veltrine (pdffonts also lists
                      fonts that are in resources but never selected)

This is a measurement, not a gate: it exits 0 unless the CLI is missing, or
--min-agreement PCT is given and image agreement or font precision is below it.
"""

import collections
import concurrent.futures
import json
import os
import re
import subprocess
import sys

from corpus_tools import CORPUS, argument_parser, cli_is_usable, corpus_pdfs, pct


SUBSET_PREFIX = re.compile(r"^[A-Z]{6}\+")
# Font type labels pdffonts prints in its second column.
FONT_TYPES = (
    "CID TrueType (OT)", "CID Type 0C (OT)", "CID TrueType", "CID Type 0C",
    "CID Type 0", "TrueType (OT)", "TrueType", "Type 1C (OT)", "Type 1C",
    "Type 1", "Type 3", "unknown",
)
FONT_ROW = re.compile(
    r"^(?P<name>.*?) +(?P<type>" + "|".join(re.escape(t) for t in FONT_TYPES) +
    r") +(?P<enc>.*?) +(?P<emb>yes|no) +(?P<sub>yes|no) +(?P<uni>yes|no)"
    r" +(?:\d+ +\d+|\[none\]) *$")
# pdfimages row types that correspond to an image drawn with Do.
IMAGE_TYPES = {"image", "stencil"}


class ToolError(Exception):
    pass


def run(argv, timeout):
    try:
        proc = subprocess.run(argv, capture_output=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        raise ToolError("timeout after %ss" % timeout)
    if proc.returncode != 0:
        err = proc.stderr.decode("utf-8", "replace").strip().splitlines()
        raise ToolError("exit %d: %s" % (proc.returncode, err[-1] if err else ""))
    return proc.stdout.decode("utf-8", "replace")


def strip_subset(name):
    return SUBSET_PREFIX.sub("", name)


def poppler_images(path, timeout):
    """(page, width, height) for each placed image that is not inline/smask/mask."""
    rows = []
    for line in run(["pdfimages", "-list", path], timeout).splitlines()[2:]:
        cols = line.split()
        if len(cols) < 11 or not cols[0].isdigit():
            continue
        if cols[2] not in IMAGE_TYPES:
            continue
        obj = cols[10]
        if not obj.isdigit() or int(obj) == 0:  # "[inline]" in current poppler
            continue
        rows.append((int(cols[0]), int(cols[3]), int(cols[4])))
    return rows


def pdffonts_rows(path, timeout):
    """(name, font type label, "yes" or "no" for embedded) for each row pdffonts prints."""
    rows = []
    for line in run(["pdffonts", path], timeout).splitlines()[2:]:
        if not line.strip():
            continue
        # Fixed-width layout when the name fits its 36 columns; else fall back
        # to splitting on the known type labels.
        if len(line) > 72 and line[36] == " " and line[37:54].rstrip() in FONT_TYPES:
            rows.append((line[:36].rstrip(), line[37:54].rstrip(), line[72:75].strip()))
        else:
            m = FONT_ROW.match(line)
            if not m:
                raise ToolError("unparsed pdffonts row: %r" % line)
            rows.append((m.group("name"), m.group("type"), m.group("emb")))
    return rows


def poppler_fonts(path, timeout):
    """{(name without subset prefix, embedded bool): font type label}."""
    return {(strip_subset(name), emb == "yes"): kind for name, kind, emb in pdffonts_rows(path, timeout)}


def veltrine_report(cli, path, timeout):
    text = run([cli, "inspect", path], timeout)
    try:
        return json.loads(text)
    except ValueError as exc:
        raise ToolError("bad JSON: %s" % exc)


def compare_images(ours, theirs):
    """Returns (matched, missing rows, extra rows, unknown-size matched, unknown unmatched)."""
    remaining = collections.Counter(theirs)
    sized = [(r["page"], r["width_px"], r["height_px"]) for r in ours
             if r.get("width_px") and r.get("height_px")]
    unsized = [r["page"] for r in ours if not (r.get("width_px") and r.get("height_px"))]
    matched, extra = 0, []
    for key in sized:
        if remaining[key] > 0:
            remaining[key] -= 1
            matched += 1
        else:
            extra.append(key)
    unknown_matched, unknown_extra = 0, []
    for page in unsized:
        hit = next((k for k in sorted(remaining) if k[0] == page and remaining[k] > 0), None)
        if hit:
            remaining[hit] -= 1
            unknown_matched += 1
        else:
            unknown_extra.append((page, 0, 0))
    missing = sorted(remaining.elements())
    return matched + unknown_matched, missing, extra + unknown_extra, unknown_matched, len(unknown_extra)


def inspect_file(args, path):
    result = {"path": path}
    try:
        report = veltrine_report(args.cli, path, args.timeout)
    except ToolError as exc:
        result["veltrine_error"] = str(exc)
        return result
    try:
        # pdfimages rows of inline images are left out above; so are ours.
        placed = [image for image in report.get("images") or [] if not image.get("inline")]
        result["images"] = (poppler_images(path, args.timeout), placed)
    except ToolError as exc:
        result["pdfimages_error"] = str(exc)
    try:
        ours = {(f["name"], bool(f.get("embedded"))) for f in report.get("fonts") or []}
        result["fonts"] = (poppler_fonts(path, args.timeout), ours)
    except ToolError as exc:
        result["pdffonts_error"] = str(exc)
    return result


def main():
    parser = argument_parser(__doc__.splitlines()[0], CORPUS, 20.0,
                             "exit 1 if image agreement or font precision is below PCT")
    args = parser.parse_args()

    if not cli_is_usable(args.cli):
        return 2

    paths = corpus_pdfs(args.corpus)
    with concurrent.futures.ThreadPoolExecutor(max(1, args.jobs)) as pool:
        results = list(pool.map(lambda p: inspect_file(args, p), paths))

    errors = collections.Counter()
    img = collections.Counter()
    fnt = collections.Counter()
    for res in results:
        rel = os.path.relpath(res["path"], args.corpus)
        for key in ("veltrine_error", "pdfimages_error", "pdffonts_error"):
            if key in res:
                errors[key] += 1
                if args.verbose:
                    print("%s: skipped, %s %s" % (rel, key.split("_")[0], res[key]))

        if "images" in res:
            theirs, ours = res["images"]
            matched, missing, extra, unknown_matched, unknown_extra = compare_images(ours, theirs)
            img["files"] += 1
            img["poppler"] += len(theirs)
            img["veltrine"] += len(ours)
            img["matched"] += matched
            img["missing"] += len(missing)
            img["extra"] += len(extra)
            img["denominator"] += max(len(theirs), len(ours))
            img["unknown_size"] += unknown_matched + unknown_extra
            img["unknown_matched"] += unknown_matched
            if missing or extra:
                img["files_disagreeing"] += 1
            if args.verbose:
                for page, w, h in missing:
                    print("%s: image missing in veltrine: page %d %dx%d" % (rel, page, w, h))
                for page, w, h in extra:
                    size = "unknown size" if w == 0 else "%dx%d" % (w, h)
                    print("%s: image extra in veltrine: page %d %s" % (rel, page, size))

        if "fonts" in res:
            their_types, ours = res["fonts"]
            theirs = set(their_types)
            their_names = {n for n, _ in theirs}
            our_names = {n for n, _ in ours}
            fnt["files"] += 1
            fnt["veltrine_pairs"] += len(ours)
            fnt["precise"] += len(ours & theirs)
            fnt["poppler_names"] += len(their_names)
            fnt["recalled"] += len(their_names & our_names)
            emb_conflicts = [(n, e) for n, e in ours - theirs if (n, not e) in theirs]
            fnt["embedding_conflicts"] += len(emb_conflicts)
            if args.verbose:
                for name, emb in sorted(emb_conflicts):
                    print("%s: font embedding differs: %s veltrine=%s pdffonts=%s"
                          % (rel, name, "yes" if emb else "no", "no" if emb else "yes"))
                for name, emb in sorted(p for p in ours - theirs if p not in emb_conflicts):
                    print("%s: font only in veltrine: %s (emb %s)" % (rel, name, "yes" if emb else "no"))
                for name, emb in sorted(p for p in theirs if p[0] not in our_names):
                    print("%s: font only in pdffonts: %s (%s, emb %s)"
                          % (rel, name, their_types[(name, emb)], "yes" if emb else "no"))

    image_agreement = pct(img["matched"], img["denominator"])
    precision = pct(fnt["precise"], fnt["veltrine_pairs"])
    recall = pct(fnt["recalled"], fnt["poppler_names"])

    print("corpus: %s (%d PDF files)" % (args.corpus, len(paths)))
    print("skipped: veltrine-cli errors %d, pdfimages errors %d, pdffonts errors %d"
          % (errors["veltrine_error"], errors["pdfimages_error"], errors["pdffonts_error"]))
    print("images (%d files, %d disagreeing): pdfimages rows %d, veltrine records %d, "
          "matched %d, missing in veltrine %d, extra in veltrine %d"
          % (img["files"], img["files_disagreeing"], img["poppler"], img["veltrine"],
             img["matched"], img["missing"], img["extra"]))
    print("  unknown-size veltrine records %d (matched on page only: %d)"
          % (img["unknown_size"], img["unknown_matched"]))
    print("  agreement %.1f%%" % image_agreement)
    print("fonts (%d files): veltrine pairs %d, in pdffonts %d; pdffonts names %d, "
          "in veltrine %d; embedding disagreements %d"
          % (fnt["files"], fnt["veltrine_pairs"], fnt["precise"], fnt["poppler_names"],
             fnt["recalled"], fnt["embedding_conflicts"]))
    print("  precision %.1f%%, recall %.1f%%" % (precision, recall))

    if args.min_agreement is not None and min(image_agreement, precision) < args.min_agreement:
        print("below --min-agreement %.1f%%" % args.min_agreement)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
