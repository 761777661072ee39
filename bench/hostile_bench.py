#!/usr/bin/env python3
"""Wall time and peak memory of `veltrine-cli inspect` on PDFs crafted to make
an inspector allocate or loop without end, and on every file of the corpus.

    bench/hostile_bench.py [--cli PATH] [--corpus DIR] [--timeout S] [--only NAME...]

Each crafted case is written to a temporary folder and inspected once under
/usr/bin/time -v; the corpus files are inspected one per process. Prints one
line per crafted case, the worst corpus file, and the worst time and peak
memory over both. Exits 1 when a case fails to finish within the timeout or
the inspector crashes.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile
import zlib

import corpus_tools

MIB = 1024 * 1024


def pdf(objects, root=1, trailer=""):
    """A PDF with a correct cross-reference table; objects are numbered from 1."""
    out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for number, body in enumerate(objects, start=1):
        offsets.append(len(out))
        body = body.encode("latin-1") if isinstance(body, str) else body
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer\n<< /Size %d /Root %d 0 R %s >>\nstartxref\n%d\n%%%%EOF\n" % (
        len(objects) + 1, root, trailer.encode(), xref)
    return bytes(out)


def stream(entries, data, compress=False):
    if compress:
        data = zlib.compress(data, 9)
        entries += " /Filter /FlateDecode"
    return b"<< %s /Length %d >>\nstream\n" % (entries.encode(), len(data)) + data + b"\nendstream"


def zeros_deflated(size):
    """zlib data that inflates to `size` zero bytes, made without holding them."""
    compressor = zlib.compressobj(9)
    chunk = bytes(MIB)
    parts = [compressor.compress(chunk) for _ in range(size // MIB)]
    parts.append(compressor.flush())
    return b"".join(parts)


def page_doc(content, resources="<< >>", extra=(), page_entries="", trailer="", catalog=""):
    """Catalog 1, pages 2, page 3, content 4, then `extra` from object 5. The
    content is compressed, unless it is given as a whole stream object."""
    objects = [
        "<< /Type /Catalog /Pages 2 0 R %s >>" % catalog,
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
        "/Resources %s %s >>" % (resources, page_entries),
        content if isinstance(content, bytes) and content.startswith(b"<<") else
        stream("", content, compress=True),
    ]
    return pdf(objects + list(extra), trailer=trailer)


def form_fan_out():
    """A form that draws itself 64 times: 64^9 form scans without a budget."""
    form = stream("/Type /XObject /Subtype /Form /BBox [0 0 1 1] "
                  "/Resources << /XObject << /Fm0 5 0 R >> >>", b"0 0 1 1 re f /Fm0 Do " * 64)
    return page_doc(b"/Fm0 Do", "<< /XObject << /Fm0 5 0 R >> >>", [form])


def form_chain():
    """500 distinct forms, each drawing the next."""
    forms = []
    for index in range(500):
        number = 5 + index
        forms.append(stream("/Type /XObject /Subtype /Form /BBox [0 0 1 1] "
                            "/Resources << /XObject << /Fm << >> /Next %d 0 R >> >>" % (number + 1),
                            b"0 0 1 1 re f /Next Do"))
    forms.append("<< >>")
    return page_doc(b"/Next Do", "<< /XObject << /Next 5 0 R >> >>", forms)


def save_stack():
    """32 MiB of "q": a saved graphics state per two bytes of content."""
    return page_doc(b"q\n" * (16 * MIB))


def many_operators():
    """32 MiB of painted rectangles and colour changes."""
    unit = b"0.5 0.2 0.1 0 k 0 0 10 10 re f 1 0 0 1 1 1 cm "
    return page_doc(unit * (32 * MIB // len(unit) - 1))


def distinct_colours():
    """32 MiB of process colours, each one different."""
    ops = []
    size = 0
    index = 0
    while size < 32 * MIB - 64:
        c, m, y, k = index % 101, index // 101 % 101, index // 10201 % 101, index // 1030301
        op = b"%d.%02d %d.%02d %d.%02d %d.%02d k\n" % (c // 100, c % 100, m // 100, m % 100,
                                                     y // 100, y % 100, k // 100, k % 100)
        ops.append(op)
        size += len(op)
        index += 1
    return page_doc(b"".join(ops))


def distinct_font_names():
    """32 MiB of font selections, each naming a font that is not there."""
    return page_doc(b"".join(b"/F%d 1 Tf\n" % index for index in range(32 * MIB // 18)))


def device_space_names():
    """32 MiB of colour-space selections, each a new name beginning with "Device"."""
    return page_doc(b"".join(b"/Device%d cs\n" % index for index in range(32 * MIB // 18)))


def content_bomb():
    """Content that inflates to 1 GiB."""
    return page_doc(stream("/Filter /FlateDecode", zeros_deflated(1024 * MIB)))


def many_content_streams():
    """One page with 100,000 content streams of 1 MiB each once inflated."""
    bomb = zeros_deflated(MIB)
    objects = [
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents [%s] >>"
        % " ".join(["4 0 R"] * 100_000),
        stream("/Filter /FlateDecode", bomb),
    ]
    return pdf(objects)


def icc_bomb():
    """An ICC profile stream that inflates to 1 GiB, used as a page default."""
    profile = stream("/N 4 /Filter /FlateDecode", zeros_deflated(1024 * MIB))
    return page_doc(b"0 0 1 1 re f", "<< /ColorSpace << /DefaultCMYK [/ICCBased 5 0 R] "
                    "/CS0 [/ICCBased 5 0 R] >> >>", [profile])


def xmp_bomb():
    """An XMP packet that inflates to 1 GiB."""
    packet = stream("/Type /Metadata /Subtype /XML /Filter /FlateDecode",
                    zeros_deflated(1024 * MIB))
    return page_doc(b"", extra=[packet], catalog="/Metadata 5 0 R")


def device_n_colorants():
    """A DeviceN space of 100,000 colorants selected and painted 100,000 times."""
    names = " ".join("/Ink%d" % index for index in range(100_000))
    return page_doc(b"/CS0 cs 1 scn 0 0 1 1 re f\n" * 100_000, "<< /ColorSpace << /CS0 5 0 R >> >>",
                    ["[/DeviceN [%s] /DeviceCMYK 6 0 R]" % names,
                     "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0 0 1] /N 1 >>"])


def huge_array():
    """A page resource holding an array of 4,000,000 numbers."""
    numbers = b"[" + b"1 " * 4_000_000 + b"]"
    return page_doc(b"/CS0 cs 1 sc", "<< /ColorSpace << /CS0 5 0 R >> >>", [numbers])


def deep_array():
    """An array nested 100,000 deep in the page's MediaBox."""
    return page_doc(b"", page_entries="/CropBox " + "[" * 100_000 + "]" * 100_000)


def reference_chain():
    """100,000 objects each holding only a reference to the next, ending in a MediaBox."""
    chain = ["%d 0 R" % (number + 1) for number in range(5, 100_004)] + ["[0 0 612 792]"]
    objects = [
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox 5 0 R /Contents 4 0 R >>",
        stream("", b"0 0 1 1 re f"),
    ] + chain
    return pdf(objects)


def page_tree_loop():
    """A page-tree node that lists itself and its parent among its kids."""
    objects = [
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 2 0 R 4 0 R] /Count 3 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
        "<< /Type /Pages /Parent 2 0 R /Kids [2 0 R 4 0 R 3 0 R] /Count 2 >>",
    ]
    return pdf(objects)


def deep_page_tree():
    """A page 50,000 page-tree levels down."""
    depth = 50_000
    objects = ["<< /Type /Catalog /Pages 2 0 R >>"]
    for level in range(depth):
        number = 2 + level
        objects.append("<< /Type /Pages /Parent %d 0 R /Kids [%d 0 R] /Count 1 >>"
                       % (max(number - 1, 2), number + 1))
    objects.append("<< /Type /Page /Parent %d 0 R /MediaBox [0 0 612 792] >>" % (depth + 1))
    return pdf(objects)


def shared_branches():
    """40 page-tree nodes each listing the next twice: 2^40 pages by path."""
    objects = ["<< /Type /Catalog /Pages 2 0 R >>"]
    for level in range(40):
        objects.append("<< /Type /Pages /Kids [%d 0 R %d 0 R] /Count 2 >>" % (level + 3, level + 3))
    objects.append("<< /Type /Page /Parent 41 0 R /MediaBox [0 0 612 792] >>")
    return pdf(objects)


def repeated_pages():
    """One page listed 200,000 times in the page tree."""
    objects = [
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [%s] /Count 200000 >>" % " ".join(["3 0 R"] * 200_000),
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>",
        stream("", b"0 0 1 1 re f"),
    ]
    return pdf(objects)


CASES = [form_fan_out, form_chain, save_stack, many_operators, distinct_colours,
         distinct_font_names, device_space_names, content_bomb,
         many_content_streams, icc_bomb, xmp_bomb, device_n_colorants, huge_array, deep_array, reference_chain,
         page_tree_loop, deep_page_tree, shared_branches, repeated_pages]


def measure(cli, path, timeout):
    """(seconds, peak KiB, exit status or None on timeout, first line of output)."""
    command = ["/usr/bin/time", "-v", cli, "inspect", path]
    try:
        done = subprocess.run(command, capture_output=True, timeout=timeout, check=False)
    except subprocess.TimeoutExpired:
        return timeout, 0, None, "timed out"
    err = done.stderr.decode(errors="replace")
    wall = re.search(r"Elapsed \(wall clock\) time.*: (?:(\d+):)?(\d+):([\d.]+)", err)
    seconds = (int(wall.group(1) or 0) * 3600 + int(wall.group(2)) * 60 + float(wall.group(3))
               if wall else 0.0)
    peak = re.search(r"Maximum resident set size \(kbytes\): (\d+)", err)
    status = re.search(r"Exit status: (\d+)", err)
    signal = "Command terminated by signal" in err
    output = done.stdout.decode(errors="replace")
    if not output.strip():
        # The inspector's error line comes before the timing lines.
        output = err.split("\tCommand being timed")[0].strip().split("\n")[0]
    return (seconds, int(peak.group(1)) if peak else 0,
            -1 if signal else int(status.group(1)) if status else done.returncode, output)


def summary(output):
    """The report's limitation messages (the six fixed notes at the end aside)
    or the error line."""
    match = re.search(r'"limitations":\[(.*?)\]', output)
    if not match:
        return output.strip()[:160]
    messages = re.findall(r'"((?:[^"\\]|\\.)*)"', match.group(1))
    pages = len(re.findall(r'"media_box"', output))
    return "%d page(s); %s" % (pages, " | ".join(messages[:-6]) or "no limitation")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cli", default=os.path.join(corpus_tools.ROOT, "build/tools/veltrine-cli"))
    parser.add_argument("--corpus", default=corpus_tools.CORPUS)
    parser.add_argument("--timeout", type=float, default=300.0, help="seconds per case")
    parser.add_argument("--only", nargs="*", help="crafted cases to run; no corpus run")
    args = parser.parse_args()
    if not corpus_tools.cli_is_usable(args.cli):
        return 2

    failed = False
    worst_time = (0.0, "")
    worst_peak = (0, "")
    with tempfile.TemporaryDirectory(prefix="hostile-") as folder:
        for case in CASES:
            if args.only and case.__name__ not in args.only:
                continue
            path = os.path.join(folder, case.__name__ + ".pdf")
            with open(path, "wb") as out:
                out.write(case())
            seconds, peak, status, output = measure(args.cli, path, args.timeout)
            size = os.path.getsize(path)
            os.remove(path)
            if status is None or status < 0:
                failed = True
            print("%-22s %9d B %8.2f s %8.1f MiB  %s" % (
                case.__name__, size, seconds, peak / 1024.0,
                "TIMED OUT" if status is None else "CRASHED" if status < 0 else summary(output)))
            worst_time = max(worst_time, (seconds, case.__name__))
            worst_peak = max(worst_peak, (peak, case.__name__))
            sys.stdout.flush()

    if not args.only:
        files = corpus_tools.corpus_pdfs(args.corpus)
        corpus_time = (0.0, "")
        corpus_peak = (0, "")
        for path in files:
            seconds, peak, status, _ = measure(args.cli, path, args.timeout)
            if status is None or status < 0:
                failed = True
                print("corpus file %s: %s" % (path, "timed out" if status is None else "crashed"))
            name = os.path.relpath(path, args.corpus)
            corpus_time = max(corpus_time, (seconds, name))
            corpus_peak = max(corpus_peak, (peak, name))
        print("corpus: %d files; slowest %.2f s (%s); largest peak %.1f MiB (%s)" % (
            len(files), corpus_time[0], corpus_time[1], corpus_peak[0] / 1024.0, corpus_peak[1]))
        worst_time = max(worst_time, corpus_time)
        worst_peak = max(worst_peak, corpus_peak)

    print("worst time %.2f s (%s); worst peak memory %.1f MiB (%s)" % (
        worst_time[0], worst_time[1], worst_peak[0] / 1024.0, worst_peak[1]))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
