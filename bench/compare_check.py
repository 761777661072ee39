#!/usr/bin/env python3
"""Measure how well `veltrine-cli check` agrees with poppler on resolution and fonts.

For every PDF under the corpus folder, runs `veltrine-cli inspect` and
`veltrine-cli check --format json` (sheetfed-offset profile unless
--profile is given), `pdfimages -list` and `pdffonts`, then compares:

  resolution  each image placement, inline images included, classed as
              error / warning / fine by the profile's thresholds on the lower
              of its x and y ppi (line-art thresholds for pdfimages' 1-bit
              rows and stencil masks). poppler's rows against our image
              records with their finding, matched per file by (page, class).
              agreement = matched / max(poppler rows, veltrine rows).
              A row within 1 ppi of a threshold counts as borderline: poppler
              prints whole ppi, so it may round across the line.
  fonts       names (without subset prefix) pdffonts marks "emb no" and that
              are not Type 3, against the fonts in our font-not-embedded
              finding. agreement = names in both / names in either.

A measurement, not a gate: it exits 0 unless the CLI is missing, or
--min-agreement PCT is given and either agreement is below it.
"""

import collections
import concurrent.futures
import json
import os
import subprocess
import sys

from compare_assets import ToolError, pdffonts_rows, run, strip_subset
from corpus_tools import CORPUS, argument_parser, cli_is_usable, corpus_pdfs, pct

PROFILES = {
    "sheetfed-offset": {"error": 150, "warning": 225, "line_art_error": 550, "line_art_warning": 800},
    "digital-press": {"error": 120, "warning": 200, "line_art_error": 400, "line_art_warning": 600},
    "wide-format": {"error": 50, "warning": 100, "line_art_error": 150, "line_art_warning": 300},
}


def resolution_class(ppi, line_art, limits):
    error = limits["line_art_error" if line_art else "error"]
    warning = limits["line_art_warning" if line_art else "warning"]
    if ppi < error:
        return "error"
    if ppi < warning:
        return "warning"
    return "fine"


def near_threshold(ppi, line_art, limits):
    keys = ("line_art_error", "line_art_warning") if line_art else ("error", "warning")
    return any(abs(ppi - limits[key]) <= 1 for key in keys)


def poppler_placements(path, timeout, limits):
    """(page, class, borderline) for each image row pdfimages draws (inline included)."""
    rows = []
    for line in run(["pdfimages", "-list", path], timeout).splitlines()[2:]:
        cols = line.split()
        # An inline image's "object ID" is one column, "[inline]"; the ppi are
        # always the fourth and third columns from the end.
        if len(cols) < 13 or not cols[0].isdigit() or cols[2] not in ("image", "stencil"):
            continue
        try:
            ppi = min(float(cols[-4]), float(cols[-3]))
        except ValueError:
            continue
        line_art = cols[2] == "stencil" or cols[7] == "1"
        rows.append((int(cols[0]), resolution_class(ppi, line_art, limits), near_threshold(ppi, line_art, limits)))
    return rows


def poppler_unembedded(path, timeout):
    return {strip_subset(name) for name, kind, emb in pdffonts_rows(path, timeout) if emb == "no" and kind != "Type 3"}


def veltrine(cli, profile, path, timeout):
    try:
        report = json.loads(run([cli, "inspect", path], timeout))
        proc = subprocess.run([cli, "check", "--format", "json", "--profile", profile, path],
                              capture_output=True, timeout=timeout)
    except (ValueError, subprocess.TimeoutExpired) as exc:
        raise ToolError(str(exc))
    if proc.returncode not in (0, 1):
        raise ToolError("check exit %d" % proc.returncode)
    return report, json.loads(proc.stdout.decode("utf-8", "replace"))


def our_placements(report, result):
    classes = {}
    for finding in result["findings"]:
        if finding["rule"] in ("image-resolution", "line-art-resolution"):
            for ref in finding["refs"]:
                classes[ref["index"]] = finding["severity"]
    rows = []
    for index, image in enumerate(report["images"]):
        if image.get("effective_ppi_x") is None or image.get("effective_ppi_y") is None:
            continue
        rows.append((image["page"], classes.get(index, "fine")))
    return rows


def our_unembedded(report, result):
    names = set()
    for finding in result["findings"]:
        if finding["rule"] == "font-not-embedded":
            names.update(strip_subset(report["fonts"][ref["index"]]["name"]) for ref in finding["refs"])
    return names


def compare_file(args, path):
    outcome = {"path": path}
    limits = PROFILES[args.profile]
    try:
        report, result = veltrine(args.cli, args.profile, path, args.timeout)
        outcome["ours"] = (our_placements(report, result), our_unembedded(report, result))
        outcome["theirs"] = (poppler_placements(path, args.timeout, limits), poppler_unembedded(path, args.timeout))
    except ToolError as exc:
        outcome["error"] = str(exc)
    return outcome


def main():
    parser = argument_parser(__doc__.splitlines()[0], CORPUS, 30.0, "exit 1 if either agreement is below PCT")
    parser.add_argument("--profile", default="sheetfed-offset", choices=sorted(PROFILES))
    args = parser.parse_args()
    if not cli_is_usable(args.cli):
        return 2
    paths = corpus_pdfs(args.corpus)
    with concurrent.futures.ThreadPoolExecutor(max(1, args.jobs)) as pool:
        outcomes = list(pool.map(lambda path: compare_file(args, path), paths))

    counts = collections.Counter()
    for outcome in outcomes:
        rel = os.path.relpath(outcome["path"], args.corpus)
        if "error" in outcome:
            counts["skipped"] += 1
            if args.verbose:
                print("%s: skipped, %s" % (rel, outcome["error"]))
            continue
        (ours, our_fonts), (theirs, their_fonts) = outcome["ours"], outcome["theirs"]
        counts["files"] += 1
        remaining = collections.Counter((page, klass) for page, klass, _ in theirs)
        borderline = collections.Counter((page, klass) for page, klass, near in theirs if near)
        matched = 0
        for key in ours:
            if remaining[key] > 0:
                remaining[key] -= 1
                matched += 1
        unmatched = sum(remaining.values())
        counts["images matched"] += matched
        counts["images poppler"] += len(theirs)
        counts["images veltrine"] += len(ours)
        counts["images denominator"] += max(len(theirs), len(ours))
        counts["images borderline"] += min(unmatched, sum(borderline.values()))
        if unmatched or len(ours) != matched:
            counts["files disagreeing on images"] += 1
            if args.verbose:
                print("%s: images differ: poppler %s, veltrine %s" % (rel, sorted(theirs), sorted(ours)))
        both = our_fonts & their_fonts
        counts["fonts both"] += len(both)
        counts["fonts either"] += len(our_fonts | their_fonts)
        if our_fonts != their_fonts:
            counts["files disagreeing on fonts"] += 1
            if args.verbose:
                print("%s: unembedded fonts differ: poppler only %s, veltrine only %s" % (
                    rel, sorted(their_fonts - our_fonts), sorted(our_fonts - their_fonts)))

    image_agreement = pct(counts["images matched"], counts["images denominator"])
    font_agreement = pct(counts["fonts both"], counts["fonts either"])
    print("profile %s, %d files compared, %d skipped (a tool failed)" % (args.profile, counts["files"], counts["skipped"]))
    print("resolution: %d poppler rows, %d veltrine placements, %d matched by page and class: %.1f%% agreement; "
          "%d files disagree, %d unmatched rows within 1 ppi of a threshold"
          % (counts["images poppler"], counts["images veltrine"], counts["images matched"], image_agreement,
             counts["files disagreeing on images"], counts["images borderline"]))
    print("fonts not embedded: %d names in both, %d in either: %.1f%% agreement; %d files disagree"
          % (counts["fonts both"], counts["fonts either"], font_agreement, counts["files disagreeing on fonts"]))
    if args.min_agreement is not None and min(image_agreement, font_agreement) < args.min_agreement:
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
