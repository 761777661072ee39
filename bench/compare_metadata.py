#!/usr/bin/env python3
"""Measure how well veltrine-cli's XMP fields and output-intent profiles agree with exiftool.

For every PDF under the corpus folder, runs `veltrine-cli inspect`, then uses
qpdf only to locate and decode streams (the catalog's /Metadata and each
/OutputIntents entry's /DestOutputProfile) and exiftool to read them:

  xmp   the catalog's /Metadata stream, read by `exiftool -X -D -a -n` with
        -api XMPAutoConv=0. exiftool does not know the pdfxid, pdfaid and
        pdfuaid namespace URIs, so a small -config registers them; every
        property is then identified by exiftool's group (which follows the
        namespace URI, not the prefix in the file) and its tag id (the
        property's local name). -a keeps repeated properties; the first
        occurrence is used, as veltrine does. exiftool gives the items of an
        rdf:Bag/Seq as a list and each rdf:Alt item as its own tag (Title,
        Title-de, ...); these are joined with one space in file order.
        exiftool reformats xmp:CreateDate/ModifyDate (2016-02-20T18:07:32 ->
        2016:02:20 18:07:32) unless the text is padded with whitespace;
        veltrine's raw text goes through the same conversion before comparing.
        exiftool also takes a namespace URI missing its trailing slash, or
        with another version number, as the standard one; veltrine does not.
          exact       the two strings are identical
          normalised  identical after collapsing every whitespace run to one
                      space and trimming both ends (so veltrine's text with
                      the file's whitespace between list items compares equal
                      to exiftool's items joined by a space)
        exiftool values that are empty or longer than 2,048 bytes when
        joined count as absent, as veltrine drops them.
        agreement = agreeing pairs / pairs where either side has a value
        (packets that neither side reads anything from are counted apart)
  icc   ProfileDescription of each decoded DestOutputProfile, taken as the
        first description record exiftool reports (v4 profiles may carry one
        per language), compared with output_intents[i].profile.description by
        position; exact and normalised as above.

This is a measurement, not a gate: it exits 0 unless the CLI is missing, or
--min-agreement PCT is given and the normalised XMP or ICC agreement is below it.
"""

import base64
import collections
import concurrent.futures
import json
import os
import re
import subprocess
import sys

import tempfile
import xml.etree.ElementTree as ET

from corpus_tools import CORPUS, argument_parser, cli_is_usable, corpus_pdfs, pct


KEYS = (
    "dc:title", "dc:creator", "dc:description", "xmp:CreateDate", "xmp:ModifyDate",
    "xmp:CreatorTool", "xmpMM:DocumentID", "xmpMM:InstanceID", "pdfxid:GTS_PDFXVersion",
    "pdfaid:part", "pdfaid:conformance", "pdfuaid:part",
)
DATE_KEYS = {"xmp:CreateDate", "xmp:ModifyDate"}
MAX_VALUE_BYTES = 2048
# exiftool family-1 group -> our prefix.
GROUPS = {"XMP-dc": "dc", "XMP-xmp": "xmp", "XMP-xmpMM": "xmpMM",
          "XMP-pdfxid": "pdfxid", "XMP-pdfaid": "pdfaid", "XMP-pdfuaid": "pdfuaid"}
EXTRA_NAMESPACES = {
    "pdfxid": "http://www.npes.org/pdfx/ns/id/",
    "pdfaid": "http://www.aiim.org/pdfa/ns/id/",
    "pdfuaid": "http://www.aiim.org/pdfua/ns/id/",
}
RDF = "{http://www.w3.org/1999/02/22-rdf-syntax-ns#}"
ET_NS = "{http://ns.exiftool.org/1.0/}"
XML_LANG = "{http://www.w3.org/XML/1998/namespace}lang"
GROUP_URI = re.compile(r"^\{http://ns\.exiftool\.org/[^/]+/([^/]+)/[^}]*\}(.*)$")
WHITESPACE = re.compile(r"\s+")
XMP_DATE = re.compile(r"^(\d{4})-(\d{2})-(\d{2})[T ](\d{2}:\d{2})(:\d{2})?\s*(\S*)$", re.ASCII)
XMP_DATE_PREFIX = re.compile(r"^\d{4}(-\d{2}){0,2}", re.ASCII)


class ToolError(Exception):
    pass


def run(argv, timeout, ok_codes=(0,)):
    try:
        proc = subprocess.run(argv, capture_output=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        raise ToolError("timeout after %ss" % timeout)
    except OSError as exc:  # e.g. the CLI being relinked mid-run
        raise ToolError(str(exc))
    if proc.returncode not in ok_codes:
        err = proc.stderr.decode("utf-8", "replace").strip().splitlines()
        raise ToolError("exit %d: %s" % (proc.returncode, err[-1] if err else ""))
    return proc.stdout


def exiftool_config(path):
    """Registers the namespaces exiftool does not know, so it groups them by URI."""
    lines = ["%Image::ExifTool::UserDefined = ("]
    lines.append("    'Image::ExifTool::XMP::Main' => {")
    for ns in EXTRA_NAMESPACES:
        lines.append("        %s => { SubDirectory => { TagTable => "
                     "'Image::ExifTool::UserDefined::%s' } }," % (ns, ns))
    lines.append("    },")
    lines.append(");")
    for ns, uri in EXTRA_NAMESPACES.items():
        lines.append("%%Image::ExifTool::UserDefined::%s = (" % ns)
        lines.append("    GROUPS => { 0 => 'XMP', 1 => 'XMP-%s', 2 => 'Document' }," % ns)
        lines.append("    NAMESPACE => { '%s' => '%s' }," % (ns, uri))
        lines.append(");")
        # Tables are otherwise loaded only once a tag of that prefix is seen.
        lines.append("Image::ExifTool::GetTagTable('Image::ExifTool::UserDefined::%s');" % ns)
    lines.append("1;")
    with open(path, "w") as out:
        out.write("\n".join(lines) + "\n")


def exif_date(text):
    """exiftool's reformatting of an XMP date value."""
    m = XMP_DATE.match(text)
    if m:
        return "%s:%s:%s %s%s%s" % (m.group(1), m.group(2), m.group(3), m.group(4),
                                    m.group(5) or "", m.group(6))
    if XMP_DATE_PREFIX.match(text):
        return text.replace("-", ":")
    return text


def norm(text):
    return WHITESPACE.sub(" ", text).strip()


def veltrine_report(cli, path, timeout):
    text = run([cli, "inspect", path], timeout).decode("utf-8", "replace")
    try:
        return json.loads(text)
    except ValueError as exc:
        raise ToolError("bad JSON: %s" % exc)


def qpdf_streams(path, timeout):
    """(catalog /Metadata object id or None, [DestOutputProfile id or None per intent])."""
    try:
        objects = json.loads(run(["qpdf", "--json=2", "--json-key=qpdf", path], timeout,
                                 ok_codes=(0, 3)))["qpdf"][1]
    except (ValueError, KeyError, IndexError) as exc:
        raise ToolError("bad qpdf JSON: %s" % exc)

    def value(item):
        for _ in range(32):  # objects that are only a reference to another
            if not (isinstance(item, str) and item.endswith(" R")):
                return item
            obj = objects.get("obj:" + item) or {}
            item = obj.get("value", obj.get("stream", {}).get("dict"))
        return None

    def stream_ref(item):
        if isinstance(item, str) and item.endswith(" R") and "stream" in objects.get("obj:" + item, {}):
            num, gen, _ = item.split()
            return "%s,%s" % (num, gen)
        return None

    root = value((objects.get("trailer", {}).get("value") or {}).get("/Root"))
    if not isinstance(root, dict):
        raise ToolError("no catalog")
    intents = value(root.get("/OutputIntents"))
    profiles = []
    for intent in intents if isinstance(intents, list) else []:
        intent = value(intent)
        profiles.append(stream_ref(intent.get("/DestOutputProfile")) if isinstance(intent, dict) else None)
    return stream_ref(root.get("/Metadata")), profiles


def dump_stream(path, ref, out, timeout):
    data = run(["qpdf", "--show-object=" + ref, "--filtered-stream-data", path], timeout,
               ok_codes=(0, 3))
    with open(out, "wb") as f:
        f.write(data)


def element_value(elem):
    """Text of one exiftool -X element: a string, or a list for rdf:Bag/Seq/Alt."""
    container = next(iter(elem), None)
    if container is not None and container.tag in (RDF + "Bag", RDF + "Seq", RDF + "Alt"):
        return [element_value(li) for li in container]
    text = elem.text or ""
    if (elem.get(RDF + "datatype") or "").endswith("base64Binary"):
        text = base64.b64decode(text).decode("utf-8", "replace")
    return text


def exiftool_read(config, files, timeout):
    """{file: [(group, tag id, lang, value)] in exiftool's order}."""
    out = run(["exiftool", "-config", config, "-X", "-D", "-a", "-n", "-api", "XMPAutoConv=0",
               "-XMP:all", "-ICC_Profile:all"] + files, timeout, ok_codes=(0, 1))
    try:
        rdf = ET.fromstring(out)
    except ET.ParseError as exc:
        raise ToolError("bad exiftool XML: %s" % exc)
    tags = {f: [] for f in files}
    for desc in rdf.findall(RDF + "Description"):
        rows = tags.setdefault(desc.get(RDF + "about"), [])
        for elem in desc:
            m = GROUP_URI.match(elem.tag)
            if m:
                rows.append((m.group(1), elem.get(ET_NS + "id", m.group(2)), elem.get(XML_LANG),
                             element_value(elem)))
    return tags


def exiftool_xmp(rows):
    """{key: [texts]} from the first occurrence of each of our properties."""
    fields, open_key = {}, None
    for group, tag_id, lang, val in rows:
        if lang and tag_id.lower().endswith("-" + lang.lower()):
            tag_id = tag_id[:-len(lang) - 1]  # rdf:Alt item other than x-default
        key = "%s:%s" % (GROUPS.get(group, group), tag_id)
        items = val if isinstance(val, list) else [val]
        if key in KEYS and key not in fields:
            fields[key], open_key = list(items), key
        elif key == open_key:
            fields[key].extend(items)  # further rdf:Alt items of the same property
        else:
            open_key = None
    return fields


def inspect_file(args, path):
    result = {"path": path}
    try:
        report = veltrine_report(args.cli, path, args.timeout)
    except ToolError as exc:
        result["veltrine_error"] = str(exc)
        return result
    result["ours_xmp"] = (report.get("metadata") or {}).get("xmp_fields") or {}
    result["ours_xmp_present"] = bool((report.get("metadata") or {}).get("xmp_present"))
    result["ours_icc"] = [((oi or {}).get("profile") or {}).get("description")
                          for oi in report.get("output_intents") or []]
    try:
        meta, profiles = qpdf_streams(path, args.timeout)
        with tempfile.TemporaryDirectory(prefix="veltrine-meta-") as tmp:
            files = []
            xmp_file = os.path.join(tmp, "doc.xmp")
            if meta:
                try:
                    dump_stream(path, meta, xmp_file, args.timeout)
                    files.append(xmp_file)
                except ToolError:
                    meta = None
            icc_files = []
            for i, ref in enumerate(profiles):
                name = os.path.join(tmp, "intent%d.icc" % i) if ref else None
                if name:
                    try:
                        dump_stream(path, ref, name, args.timeout)
                        files.append(name)
                    except ToolError:
                        name = None
                icc_files.append(name)
            tags = exiftool_read(args.config, files, args.timeout) if files else {}
        result["their_xmp_present"] = bool(meta)
        result["their_xmp"] = exiftool_xmp(tags.get(xmp_file, [])) if meta else {}
        theirs = []
        for name in icc_files:
            descs = [v for g, t, _, v in tags.get(name, [])
                     if g == "ICC_Profile" and (t == "desc" or t.startswith("desc-"))]
            theirs.append(descs[0] if descs else None)
        result["their_icc"] = theirs
    except ToolError as exc:
        result["tool_error"] = str(exc)
    return result


def compare_xmp(key, ours, theirs):
    """(exact, normalised) for one key on which at least one side has a value."""
    if ours is None or theirs is None:
        return False, False
    joined = " ".join(theirs)
    if key in DATE_KEYS:
        want = exif_date(ours)
        return joined == want, norm(joined) == norm(want) or exif_date(norm(joined)) == want
    return joined == ours, norm(joined) == norm(ours)


def main():
    parser = argument_parser(__doc__.splitlines()[0], os.path.join(CORPUS, "verapdf"), 30.0,
                             "exit 1 if normalised XMP or ICC agreement is below PCT")
    args = parser.parse_args()

    if not cli_is_usable(args.cli):
        return 2

    paths = corpus_pdfs(args.corpus)
    with tempfile.TemporaryDirectory(prefix="veltrine-meta-") as tmp:
        args.config = os.path.join(tmp, "exiftool.config")
        exiftool_config(args.config)
        with concurrent.futures.ThreadPoolExecutor(max(1, args.jobs)) as pool:
            results = list(pool.map(lambda p: inspect_file(args, p), paths))

    errors = collections.Counter()
    per_key = {key: collections.Counter() for key in KEYS}
    xmp = collections.Counter()
    icc = collections.Counter()
    for res in results:
        rel = os.path.relpath(res["path"], args.corpus)
        for key in ("veltrine_error", "tool_error"):
            if key in res:
                errors[key] += 1
                if args.verbose:
                    print("%s: skipped, %s %s" % (rel, key.split("_")[0], res[key]))
        if "veltrine_error" in res or "tool_error" in res:
            continue

        xmp["files"] += 1
        if res["ours_xmp_present"] != res["their_xmp_present"]:
            xmp["presence_differs"] += 1
            if args.verbose:
                print("%s: XMP packet present: veltrine=%s qpdf=%s"
                      % (rel, res["ours_xmp_present"], res["their_xmp_present"]))
        if res["their_xmp_present"] and not res["ours_xmp"] and not res["their_xmp"]:
            xmp["both_empty"] += 1
            if args.verbose:
                print("%s: XMP packet present but neither side read any field" % rel)
        for key in KEYS:
            ours = res["ours_xmp"].get(key)
            theirs = res["their_xmp"].get(key)
            if theirs is not None:
                size = len(" ".join(theirs).encode("utf-8"))
                if not norm(" ".join(theirs)) or size > MAX_VALUE_BYTES:
                    if size > MAX_VALUE_BYTES:
                        xmp["over_limit"] += 1
                    theirs = None
            if ours is None and theirs is None:
                continue
            exact, normalised = compare_xmp(key, ours, theirs)
            counts = per_key[key]
            xmp["pairs"] += 1
            xmp["exact"] += exact
            xmp["normalised"] += normalised
            counts["exact"] += exact
            if ours is None:
                counts["only_exiftool"] += 1
            elif theirs is None:
                counts["only_veltrine"] += 1
            elif normalised:
                counts["agree"] += 1
            else:
                counts["disagree"] += 1
            if args.verbose and not exact:
                print("%s: %s%s veltrine=%s exiftool=%s"
                      % (rel, key, " (whitespace only)" if normalised else "",
                         json.dumps(ours, ensure_ascii=False), json.dumps(theirs, ensure_ascii=False)))

        ours_icc, their_icc = res["ours_icc"], res["their_icc"]
        for i in range(max(len(ours_icc), len(their_icc))):
            ours = ours_icc[i] if i < len(ours_icc) else None
            theirs = their_icc[i] if i < len(their_icc) else None
            if ours is None and theirs is None:
                continue
            icc["pairs"] += 1
            exact = ours is not None and ours == theirs
            normalised = ours is not None and theirs is not None and norm(ours) == norm(theirs)
            icc["exact"] += exact
            icc["normalised"] += normalised
            if ours is None:
                icc["only_exiftool"] += 1
            elif theirs is None:
                icc["only_veltrine"] += 1
            elif not normalised:
                icc["disagree"] += 1
            if args.verbose and not exact:
                print("%s: output intent %d profile description%s veltrine=%s exiftool=%s"
                      % (rel, i, " (whitespace only)" if normalised else "",
                         json.dumps(ours, ensure_ascii=False), json.dumps(theirs, ensure_ascii=False)))

    xmp_exact = pct(xmp["exact"], xmp["pairs"])
    xmp_norm = pct(xmp["normalised"], xmp["pairs"])
    icc_exact = pct(icc["exact"], icc["pairs"])
    icc_norm = pct(icc["normalised"], icc["pairs"])

    print("corpus: %s (%d PDF files)" % (args.corpus, len(paths)))
    print("skipped: veltrine-cli errors %d, qpdf/exiftool errors %d"
          % (errors["veltrine_error"], errors["tool_error"]))
    print("xmp (%d files): packet presence differs %d, packet with no field on either side %d, "
          "exiftool values over %d bytes ignored %d"
          % (xmp["files"], xmp["presence_differs"], xmp["both_empty"], MAX_VALUE_BYTES,
             xmp["over_limit"]))
    print("  %-24s %7s %7s %8s %9s %9s" % ("key", "agree", "exact", "disagree",
                                          "only-velt", "only-exif"))
    for key in KEYS:
        c = per_key[key]
        print("  %-24s %7d %7d %8d %9d %9d" % (key, c["agree"], c["exact"], c["disagree"],
                                              c["only_veltrine"], c["only_exiftool"]))
    print("  agreement over %d pairs: exact %.1f%%, normalised %.1f%%"
          % (xmp["pairs"], xmp_exact, xmp_norm))
    print("icc descriptions: %d pairs, agree %d (exact %d), disagree %d, only veltrine %d, "
          "only exiftool %d" % (icc["pairs"], icc["normalised"], icc["exact"], icc["disagree"],
                                icc["only_veltrine"], icc["only_exiftool"]))
    print("  agreement exact %.1f%%, normalised %.1f%%" % (icc_exact, icc_norm))

    if args.min_agreement is not None and min(xmp_norm, icc_norm) < args.min_agreement:
        print("below --min-agreement %.1f%%" % args.min_agreement)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
