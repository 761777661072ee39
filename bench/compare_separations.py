#!/usr/bin/env python3
"""Measure how well `veltrine-cli separations` agrees with MuPDF on plate coverage.

For every PDF under the corpus folders (the repository's and, when it is
there, ../shared/corpus) that has no ICC-based colour (no ICCBased colour
space, no ICC profile in use, no output intent profile: Debian's MuPDF is
built without colour management, so only such content compares), renders the
first pages with `veltrine-cli separations --dpi 150` and with
`mutool draw -c cmyk -O 2 -r 150 -F psd` (MuPDF's exact-area renderer with
full spot rendering; a reference only, never part of the product), and
compares each plate's mean coverage over the box the figures cover.

A plate agrees when the two means are within --tolerance points (1 by
default). Prints the count, the agreement and every disagreement with the
page's colour spaces, so each can be explained.

A measurement, not a gate: it exits 0 unless the CLI is missing, or
--min-agreement PCT is given and the agreement is below it.
"""

import concurrent.futures
import json
import os
import struct
import subprocess
import sys
import tempfile

from corpus_tools import ROOT, SHARED_CORPUS, argument_parser, cli_is_usable, corpus_pdfs, pct

DPI = 150
PROCESS = ["Cyan", "Magenta", "Yellow", "Black"]


class ToolError(Exception):
    pass


def run(arguments, timeout):
    try:
        done = subprocess.run(arguments, capture_output=True, timeout=timeout)
    except subprocess.TimeoutExpired as error:
        raise ToolError("%s timed out" % arguments[0]) from error
    except OSError as error:
        raise ToolError("%s could not run: %s" % (arguments[0], error)) from error
    if done.returncode != 0:
        raise ToolError("%s failed: %s" % (arguments[0], done.stderr.decode(errors="replace")[:200]))
    return done.stdout


def read_psd(path):
    """(width, height, [(name, plane bytes)]) of an uncompressed 8-bit CMYK PSD."""
    with open(path, "rb") as source:
        data = source.read()
    channels, height, width, depth, mode = struct.unpack(">HIIHH", data[12:26])
    if data[:4] != b"8BPS" or depth != 8 or mode != 4:
        raise ToolError("not an 8-bit CMYK PSD")
    at = 26
    at += 4 + struct.unpack(">I", data[at:at + 4])[0]
    length = struct.unpack(">I", data[at:at + 4])[0]
    resources = data[at + 4:at + 4 + length]
    at += 4 + length
    at += 4 + struct.unpack(">I", data[at:at + 4])[0]
    if struct.unpack(">H", data[at:at + 2])[0] != 0:
        raise ToolError("compressed PSD")
    at += 2
    names = []
    r = 0
    while r + 12 <= len(resources) and resources[r:r + 4] == b"8BIM":
        kind = struct.unpack(">H", resources[r + 4:r + 6])[0]
        field = (1 + resources[r + 6] + 1) & ~1
        size = struct.unpack(">I", resources[r + 6 + field:r + 10 + field])[0]
        body = resources[r + 10 + field:r + 10 + field + size]
        if kind == 0x03EE:
            i = 0
            while i < len(body):
                names.append(body[i + 1:i + 1 + body[i]].decode("latin-1"))
                i += 1 + body[i]
        r += 10 + field + size + (size & 1)
    all_names = PROCESS + names + ["Spot %d" % n for n in range(len(names) + 1, channels)]
    planes = []
    for c in range(channels):
        planes.append((all_names[c], data[at + c * width * height:at + (c + 1) * width * height]))
    return width, height, planes


def box_pixels(box, shown, rotation, width, height):
    """The pixels of `box` in a render of `shown` (both [x, y, w, h] in points) turned by rotation."""
    x0, y0, x1, y1 = box[0], box[1], box[0] + box[2], box[1] + box[3]
    sx0, sy0, sx1, sy1 = shown[0], shown[1], shown[0] + shown[2], shown[1] + shown[3]
    turned = rotation in (90, 270)
    across = width / (shown[3] if turned else shown[2])
    down = height / (shown[2] if turned else shown[3])

    def uv(x, y):
        if rotation == 90:
            return y - sy0, x - sx0
        if rotation == 180:
            return sx1 - x, y - sy0
        if rotation == 270:
            return sy1 - y, sx1 - x
        return x - sx0, sy1 - y

    (ua, va), (ub, vb) = uv(x0, y0), uv(x1, y1)
    clip = lambda value, limit: max(0, min(limit, round(value)))
    return (clip(min(ua, ub) * across, width), clip(min(va, vb) * down, height),
            clip(max(ua, ub) * across, width), clip(max(va, vb) * down, height))


def mean_in(plane, width, rect):
    x0, y0, x1, y1 = rect
    count = (x1 - x0) * (y1 - y0)
    if count <= 0:
        return 0.0
    total = sum(sum(plane[y * width + x0:y * width + x1]) for y in range(y0, y1))
    # 255 is no ink in a CMYK PSD.
    return 100.0 * (255 * count - total) / (255 * count)


def has_icc_colour(report):
    if any("ICC" in space for space in report.get("color_spaces", [])):
        return True
    if report.get("icc_based_profiles"):
        return True
    return any(intent.get("profile") for intent in report.get("output_intents", []))


def compare_file(path, cli, pages, timeout):
    """(rows, skipped reason): rows are (page, plate, ours, mupdf, page colour spaces)."""
    try:
        report = json.loads(run([cli, "inspect", path], timeout))
    except (ToolError, ValueError) as error:
        return [], "inspect: %s" % error
    if has_icc_colour(report):
        return [], "ICC-based colour"
    count = min(pages, len(report["pages"]))
    if count == 0:
        return [], "no pages"
    try:
        lines = run([cli, "separations", "--dpi", str(DPI), "--pages", "1-%d" % count, path],
                    timeout).decode().splitlines()
    except ToolError as error:
        return [], "separations: %s" % error
    rows = []
    spaces = ",".join(report.get("color_spaces", []))
    with tempfile.TemporaryDirectory() as scratch:
        for line in lines:
            figures = json.loads(line)
            number = figures["page"]
            info = report["pages"][number - 1]
            image = os.path.join(scratch, "page.psd")
            try:
                run(["mutool", "draw", "-q", "-c", "cmyk", "-O", "2", "-r", str(DPI), "-F", "psd",
                     "-o", image, path, str(number)], timeout)
                width, height, planes = read_psd(image)
            except ToolError as error:
                return rows, "mutool: %s" % error
            crop = info["crop_box"]
            shown = [crop["x"], crop["y"], crop["width"], crop["height"]]
            box = figures["box"]
            rect = box_pixels([box["x"], box["y"], box["width"], box["height"]], shown,
                              info.get("rotation", 0), width, height)
            theirs = {name: mean_in(plane, width, rect) for name, plane in planes}
            for plate in figures["plates"]:
                rows.append((number, plate["name"], plate["coverage_percent"],
                             theirs.get(plate["name"]), spaces))
    return rows, None


def main():
    parser = argument_parser(__doc__.splitlines()[0], None, 120.0,
                             "fail when fewer plates than this agree")
    parser.add_argument("--pages", type=int, default=3, help="first pages of each file")
    parser.add_argument("--tolerance", type=float, default=1.0, help="points of coverage")
    options = parser.parse_args()
    if not cli_is_usable(options.cli):
        return 2
    folders = [options.corpus] if options.corpus else [os.path.join(ROOT, "tests", "corpus", "pdfs")] + (
        [SHARED_CORPUS] if os.path.isdir(SHARED_CORPUS) else [])
    # The repository keeps copies of some shared files: each file once.
    seen, files = set(), []
    for path in sorted({os.path.realpath(p) for folder in folders for p in corpus_pdfs(folder)}):
        key = (os.path.basename(path), os.path.getsize(path))
        if key not in seen:
            seen.add(key)
            files.append(path)
    rows, skipped = [], {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=options.jobs) as pool:
        for path, (found, reason) in zip(files, pool.map(
                lambda p: compare_file(p, options.cli, options.pages, options.timeout), files)):
            rows += [(path,) + row for row in found]
            if reason:
                skipped[reason.split(":")[0]] = skipped.get(reason.split(":")[0], 0) + 1
    compared = [row for row in rows if row[4] is not None]
    agreeing = [row for row in compared if abs(row[3] - row[4]) <= options.tolerance]
    print("files: %d, pages: %d, plates compared: %d, agreeing within %.1f point: %d (%.1f %%)" % (
        len(files), len({(r[0], r[1]) for r in rows}), len(compared), options.tolerance,
        len(agreeing), pct(len(agreeing), len(compared))))
    # RGB reaches the plates through each renderer's own conversion:
    # Ghostscript's ICC-based default (sRGB to its default CMYK, with black
    # generation), MuPDF's build without colour management a naive formula.
    no_rgb = [row for row in compared if "RGB" not in row[5]]
    no_rgb_agreeing = [row for row in no_rgb if abs(row[3] - row[4]) <= options.tolerance]
    print("  of them on pages without RGB colour: %d, agreeing: %d (%.1f %%)" % (
        len(no_rgb), len(no_rgb_agreeing), pct(len(no_rgb_agreeing), len(no_rgb))))
    print("skipped files: %s" % (", ".join("%s %d" % item for item in sorted(skipped.items())) or "none"))
    unmatched = [row for row in rows if row[4] is None]
    if unmatched:
        print("plates MuPDF did not write: %d" % len(unmatched))
    for path, page, plate, ours, theirs, spaces in sorted(compared, key=lambda r: -abs(r[3] - r[4])):
        if abs(ours - theirs) > options.tolerance:
            print("  %s p%d %s: ours %.2f, mutool %.2f (%+.2f) [%s]" % (
                os.path.relpath(path, ROOT), page, plate, ours, theirs, ours - theirs, spaces))
    if options.min_agreement is not None and pct(len(agreeing), len(compared)) < options.min_agreement:
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
