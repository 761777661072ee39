#!/usr/bin/env python3
"""Switch print profiles on a kept 1,000-page report through veltrine-bridge.

    bench/check_switch_bench.py [--bridge PATH] [--pages 1000] [--checks 40]

Writes a PDF of --pages pages, each with an image, RGB, CMYK and spot fills,
a hairline and text in a font that is not embedded; grants it through a
queued dialog answer, inspects it once, then calls check_pdfs --checks times
over one keep-alive connection, alternating the built-in profiles, the way
the page asks when the user switches profile. Prints the inspection's time,
the report's size and the median and slowest check round trip; the page's
goal is 100 ms for a switch, round trip included. --checks 0 stops after the
inspection, so that two whole runs can be set against each other.
"""

import argparse
import json
import os
import shutil
import statistics
import sys
import tempfile
import time
import zlib

from bridge_session import BridgeSession

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PROFILES = ["sheetfed-offset", "digital-press", "wide-format"]


def page_content(number):
    return (
        "q 100 0 0 100 50 600 cm /Im0 Do Q\n"
        "1 0 0 rg 50 50 100 100 re f\n"
        "0 0 0 1 k 200 50 100 100 re f\n"
        "/CS0 cs 0.5 scn 350 50 100 100 re f\n"
        "0.1 w 0 0 1 RG 50 300 m 500 300 l S\n"
        f"BT /F1 12 Tf 50 500 Td (Page {number}) Tj ET\n"
    ).encode()


def write_pdf(path, pages):
    objects = {}
    image = zlib.compress(bytes(range(256)) * 48)  # 64 x 64 RGB
    objects[3] = (b"<< /Type /XObject /Subtype /Image /Width 64 /Height 64 /ColorSpace /DeviceRGB "
                  b"/BitsPerComponent 8 /Filter /FlateDecode /Length %d >>\nstream\n"
                  % len(image)) + image + b"\nendstream"
    objects[4] = b"<< /Type /Font /Subtype /TrueType /BaseFont /Arial /FirstChar 32 /LastChar 32 /Widths [278] >>"
    objects[5] = (b"[/Separation /PANTONE#20185#20C /DeviceCMYK << /FunctionType 2 /Domain [0 1] "
                  b"/C0 [0 0 0 0] /C1 [0 0.91 0.76 0] /N 1 >>]")
    resources = b"<< /XObject << /Im0 3 0 R >> /Font << /F1 4 0 R >> /ColorSpace << /CS0 5 0 R >> >>"
    kids = []
    for index in range(pages):
        page_number = 6 + 2 * index
        content_number = page_number + 1
        data = page_content(index + 1)
        objects[content_number] = b"<< /Length %d >>\nstream\n" % len(data) + data + b"\nendstream"
        objects[page_number] = (b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] "
                                b"/Resources " + resources + b" /Contents %d 0 R >>" % content_number)
        kids.append(b"%d 0 R" % page_number)
    objects[1] = b"<< /Type /Catalog /Pages 2 0 R >>"
    objects[2] = b"<< /Type /Pages /Kids [" + b" ".join(kids) + b"] /Count %d >>" % pages
    last = max(objects)
    out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
    offsets = {}
    for number in range(1, last + 1):
        offsets[number] = len(out)
        out += b"%d 0 obj\n" % number + objects[number] + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (last + 1)
    for number in range(1, last + 1):
        out += b"%010d 00000 n \n" % offsets[number]
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (last + 1, xref)
    with open(path, "wb") as file:
        file.write(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bridge", default=os.path.join(ROOT, "build/tools/veltrine-bridge"))
    parser.add_argument("--pages", type=int, default=1000)
    parser.add_argument("--checks", type=int, default=40)
    args = parser.parse_args()

    folder = tempfile.mkdtemp(prefix="veltrine-check-")
    target = os.path.join(folder, "pages.pdf")
    write_pdf(target, args.pages)
    try:
        with BridgeSession(args.bridge, config_dir=os.path.join(folder, "config")) as bridge:
            bridge.grant(target)
            start = time.perf_counter()
            status, report = bridge.post("/ipc/inspect_pdf", {"path": target})
            inspect_ms = (time.perf_counter() - start) * 1000
            if status != 200:
                sys.exit(f"inspection failed: {report[:200]!r}")
            print(f"{args.pages} pages: inspected in {inspect_ms:.0f} ms, "
                  f"report {len(report) / 1e6:.1f} MB of JSON")

            times = []
            for index in range(args.checks):
                profile = PROFILES[index % len(PROFILES)]
                start = time.perf_counter()
                status, body = bridge.post("/ipc/check_pdfs", {"paths": [target], "profile": profile})
                times.append((time.perf_counter() - start) * 1000)
                entries = json.loads(body)
                if status != 200 or entries[0]["check"] is None:
                    sys.exit(f"check failed: {body[:200]!r}")
            if times:
                findings = len(entries[0]["check"]["findings"])
                print(f"check_pdfs x{len(times)}: median {statistics.median(times):.1f} ms, "
                      f"slowest {max(times):.1f} ms ({findings} findings, {len(body)} bytes)")
    finally:
        shutil.rmtree(folder, ignore_errors=True)

if __name__ == "__main__":
    main()
