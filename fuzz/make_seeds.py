#!/usr/bin/env python3
"""Rebuilds the seed corpora in fuzz/corpus/ from the shared real-world corpus.

Usage: fuzz/make_seeds.py [CORPUS_DIR]   (default: ../shared/corpus beside the repository)

inspect_pdf:        the two smallest PDFs (up to 64 KiB) of every corpus folder
xmp_reader:         distinct XMP packets of those and other small files
icc_profile:        distinct ICC profiles (up to 64 KiB) found in the corpus
content:            distinct page content streams (up to 16 KiB), and content
                    written here that uses the fuzz page's resources
command_arguments:  written here: a command name, a line feed, JSON arguments
tint_transform:     "C" and the calculator programs (function type 4) found in
                    the corpus, and tint transforms written here ("C" and a
                    program, or "S" and a sampled table; see the fuzzer)

Streams are read through `qpdf --json`, decoded. Seeds are named by the
SHA-1 of their bytes, as libFuzzer names what it adds.
"""
import base64
import collections
import hashlib
import json
import pathlib
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent
CORPUS = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else ROOT.parent.parent / "shared" / "corpus"

PDF_LIMIT = 64 * 1024
STREAM_SOURCE_LIMIT = 256 * 1024
ICC_LIMIT = 64 * 1024
CONTENT_LIMIT = 16 * 1024
XMP_LIMIT = 16 * 1024
MAX_STREAM_SEEDS = 24

COMMANDS = [
    "choose_pdfs\n{}",
    "choose_folder_pdfs\n",
    "choose_spot_destination\n{\"path\":\"/tmp/job.pdf\"}",
    "inspect_pdf\n{\"path\":\"/home/user/Print jobs/brochure.pdf\"}",
    "inspect_pdf\n{\"path\":\"relative/../../x.pdf\"}",
    "pdf_file_size\n{\"path\":\"/tmp/job.pdf\"}",
    "read_pdf_range\n{\"path\":\"/tmp/job.pdf\",\"begin\":0,\"end\":1048576}",
    "read_pdf_range\n{\"path\":\"/tmp/job.pdf\",\"begin\":18446744073709551615,\"end\":1e300}",
    "rename_spot\n{\"path\":\"/tmp/job.pdf\",\"source\":\"PANTONE 485 C\",\"target\":\"Red\","
    "\"destination\":\"/tmp/job-edited.pdf\"}",
    "rename_spot\n{\"path\":\"/tmp/\\u00e9.pdf\",\"source\":\"\\ud800\",\"target\":[1,{\"a\":null}],"
    "\"destination\":true}",
    "render_separations\n{\"path\":\"/tmp/job.pdf\",\"page\":1,\"dpi\":150,\"profile\":null}",
    "render_separations\n{\"path\":\"/tmp/job.pdf\",\"page\":0,\"dpi\":1e9,\"profile\":7}",
    "read_separation_plate\n{\"handle\":\"plates-1\",\"plate\":18446744073709551615}",
    "read_packed_separation_plate\n{\"handle\":\"plates-1\",\"plate\":0}",
    "read_packed_separation_plates\n{\"handle\":\"plates-18446744073709551616\"}",
    "release_separation_plates\n{\"handle\":[\"plates-1\"]}",
    "separations_coverage\n{\"path\":\"/tmp/job.pdf\",\"dpi\":72,\"render\":true}",
    "separations_coverage\n{\"path\":\"/tmp/job.pdf\",\"dpi\":null,\"render\":false}",
]

# The resources of the page in content_fuzzer.cpp: colour spaces CS0 to CS7,
# graphics states GS0 and GS1, fonts F0 and F1, images Im0 and Im1, form Fm0.
CONTENTS = [
    "q /CS0 cs 0.5 scn /CS1 CS 1 0.25 SCN /GS0 gs 2 0 0 2 10 10 cm 0 0 m 10 10 l "
    "5 0 5 5 0 5 c h B* Q /CS2 cs 0.1 0.2 0.3 0.4 sc 1 1 8 8 re f /CS3 CS 1 SCN 0 0 1 1 re S",
    "BT /F0 12 Tf (text) Tj /F1 9 Tf [(a) 5 (b)] TJ ET q 300 0 0 200 0 0 cm /Im0 Do Q /Im1 Do",
    "/GS1 gs 1 0 0 1 50 50 cm /Fm0 Do q 0 0 0 1 k 0 0 0 1 K 0.5 g 0.5 G 1 0 0 rg 0 0 1 RG Q Q",
    "/CS4 cs /P0 scn /CS5 cs 50 0 0 sc 4 w 0 0 m 1 1 v 2 2 y f* n W n "
    "BI /W 2 /H 2 /CS /G /BPC 8 ID \x00EI\xff\x01 EI Q",
    "/CS6 cs 1 sc /CS7 CS 0.5 1 SCN q 8 0 0 4 0 0 cm BI /W 2 /H 1 /CS /CS7 /BPC 8 ID "
    "\x00\x01\x02\x03 EI Q BI /W 8 /H 1 /IM true ID \x80 EI",
]

# Tint transforms for tint_transform_fuzzer.cpp: calculator programs after
# "C"; after "S", input and output counts, bits-per-sample choice, grid sizes,
# then samples.
TINT_TRANSFORMS = [
    b"C{ dup 0.1 mul exch dup 0.7 mul exch 0.2 mul 0 }",
    b"C{ 3 1 roll 0.5 mul exch 0.2 mul exch 0 }",
    b"C{ dup 0.5 gt { dup 0.75 gt { pop 3 } { pop 2 } ifelse } { pop 1 } ifelse }",
    b"C{ 2 copy add 2 index 4 -1 roll exch sub abs 100 mul cvi 3 mod 1 4 bitshift "
    b"true false xor not { 1 } if 90 sin 0 cos 1 1 atan 2 sqrt 10 log 2.718 ln pop }",
    b"C{ 1 2 3 3 1 roll 2 copy gt { exch } if pop 1e308 10 mul }",
    b"S\x00\x03\x03\x02\x00\x00\x00\x00\x33\x66\xff\x00",
    b"S\x81\x00\x03\x02\x02\x00\x33\x66\xff",
    b"S\x02\x01\x00\x03\x02\x02\xa5\x5a",
    b"S\x00\x02\x07\x05\xff\xff\xff\xff\x00\x00\x00\x00\x80\x00\x00\x00"
    b"\x12\x34\x56\x78\x9a\xbc\xde\xf0",
]


def write_seed(target, data):
    folder = ROOT / "corpus" / target
    folder.mkdir(parents=True, exist_ok=True)
    (folder / hashlib.sha1(data).hexdigest()).write_bytes(data)


def smallest_per_folder():
    by_folder = collections.defaultdict(list)
    for path in CORPUS.rglob("*.pdf"):
        size = path.stat().st_size
        if size <= PDF_LIMIT:
            by_folder[path.parent].append((size, path))
    for files in by_folder.values():
        for _, path in sorted(files)[:2]:
            yield path


def streams(path):
    """Yields (dictionary, decoded bytes) for every stream qpdf can decode."""
    result = subprocess.run(
        ["qpdf", "--json=2", "--json-stream-data=inline", "--decode-level=generalized",
         str(path)], capture_output=True, check=False)
    try:
        objects = json.loads(result.stdout)["qpdf"][1]
    except (ValueError, KeyError, IndexError):
        return
    for value in objects.values():
        stream = value.get("stream") if isinstance(value, dict) else None
        if stream and "data" in stream:
            yield stream.get("dict", {}), base64.b64decode(stream["data"])


def is_content(dictionary, data):
    """Page content as far as one can tell: no typed stream, text, no CMap."""
    if any(key in dictionary for key in ("/Type", "/Subtype", "/N", "/Length1", "/FunctionType")):
        return False
    printable = sum(32 <= byte < 127 or byte in b"\r\n\t" for byte in data[:256])
    return printable * 10 >= min(len(data), 256) * 9 and b"begincmap" not in data


def main():
    for old in (ROOT / "corpus").glob("*/*"):
        if old.name != "README.md":
            old.unlink()
    for path in smallest_per_folder():
        write_seed("inspect_pdf", path.read_bytes())

    found = {"xmp_reader": {}, "icc_profile": {}, "content": {}, "tint_transform": {}}
    sources = sorted(p for p in CORPUS.rglob("*.pdf") if p.stat().st_size <= STREAM_SOURCE_LIMIT)
    for path in sources:
        for dictionary, data in streams(path):
            if dictionary.get("/Subtype") == "/XML" and len(data) <= XMP_LIMIT:
                found["xmp_reader"].setdefault(hashlib.sha1(data).digest(), data)
            elif data[36:40] == b"acsp" and len(data) <= ICC_LIMIT:
                found["icc_profile"].setdefault(hashlib.sha1(data).digest(), data)
            elif dictionary.get("/FunctionType") == 4 and len(data) <= CONTENT_LIMIT:
                found["tint_transform"].setdefault(hashlib.sha1(data).digest(), b"C" + data)
            elif is_content(dictionary, data) and 0 < len(data) <= CONTENT_LIMIT:
                found["content"].setdefault(hashlib.sha1(data).digest(), data)
    for target, seeds in found.items():
        # Prefer variety: spread the picks over the distinct seeds by size.
        ordered = sorted(seeds.values(), key=len)
        step = max(1, len(ordered) // MAX_STREAM_SEEDS)
        for data in ordered[::step][:MAX_STREAM_SEEDS]:
            write_seed(target, data)
    for text in CONTENTS:
        write_seed("content", text.encode("latin-1"))
    for data in TINT_TRANSFORMS:
        write_seed("tint_transform", data)
    for text in COMMANDS:
        write_seed("command_arguments", text.encode())


if __name__ == "__main__":
    main()
