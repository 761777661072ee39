#!/usr/bin/env python3
"""Check that two builds of veltrine-cli write the same inspection reports.

Runs `veltrine-cli inspect` of both builds over every PDF in the corpus (the
shared corpus beside the repository when it is there) and every PDF kept in
the repository, and prints each file whose report, standard error or exit
status differs between the two, byte for byte. Meant for changes that must
not change what a report says, such as speed work on the engine.

    bench/compare_builds.py BASELINE_CLI [--cli CANDIDATE_CLI] [--extra PDF ...]

Exits 0 when every report is identical, 1 when some differ, 2 when a CLI is
missing.
"""

import concurrent.futures
import os
import subprocess
import sys

from corpus_tools import CORPUS, ROOT, argument_parser, cli_is_usable, corpus_pdfs

# Folders of the repository that hold PDFs made for tests.
FIXTURE_FOLDERS = ("tests", "fuzz")


def fixture_pdfs():
    found = []
    for folder in FIXTURE_FOLDERS:
        found.extend(corpus_pdfs(os.path.join(ROOT, folder)))
    return found


def inspect(cli, path, timeout):
    try:
        done = subprocess.run([cli, "inspect", path], capture_output=True, timeout=timeout,
                              check=False)
        return done.returncode, done.stdout, done.stderr
    except subprocess.TimeoutExpired:
        return "timeout", b"", b""


def first_difference(left, right):
    for index, (a, b) in enumerate(zip(left, right)):
        if a != b:
            return index
    return min(len(left), len(right))


def excerpt(data, at):
    return data[max(0, at - 60):at + 60].decode("utf-8", "replace")


def compare(baseline, candidate, path, timeout):
    """Answers None when both builds agree, else a description of the first difference."""
    old = inspect(baseline, path, timeout)
    new = inspect(candidate, path, timeout)
    if old == new:
        return None
    if old[0] != new[0]:
        return "exit status %s, now %s" % (old[0], new[0])
    for label, index in (("report", 1), ("standard error", 2)):
        if old[index] != new[index]:
            at = first_difference(old[index], new[index])
            return "%s differs at byte %d:\n  was: %s\n  now: %s" % (
                label, at, excerpt(old[index], at), excerpt(new[index], at))
    return "differs"


def main():
    parser = argument_parser(__doc__.splitlines()[0], CORPUS, 300.0,
                             "unused: any difference fails")
    parser.add_argument("baseline", help="the veltrine-cli to compare against")
    parser.add_argument("--extra", nargs="*", default=[], help="more PDFs to compare")
    args = parser.parse_args()
    if not cli_is_usable(args.baseline) or not cli_is_usable(args.cli):
        return 2
    files = sorted(set(corpus_pdfs(args.corpus) + fixture_pdfs() + args.extra))
    differences = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        results = pool.map(lambda path: (path, compare(args.baseline, args.cli, path,
                                                       args.timeout)), files)
        for path, difference in results:
            if difference is not None:
                differences += 1
                print("%s: %s" % (os.path.relpath(path, ROOT), difference))
    print("%d files compared, %d differ" % (len(files), differences))
    return 1 if differences else 0


if __name__ == "__main__":
    sys.exit(main())
