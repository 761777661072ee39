#!/usr/bin/env python3
"""How many corpus files change verdict between two builds of veltrine-cli,
and why.

Runs `veltrine-cli check --format json` of both builds (`--old` and
`--cli`) over every PDF of the corpus with one profile, then prints:

  verdicts    files whose verdict changed, as "old -> new" with counts;
  rules       for each rule, the files where its findings appeared or went
              away (a finding counts by rule and severity);
  annotations the printing-annotation findings of each build: files and
              annotations flagged.

Build the old CLI from an earlier commit (for example in a `git worktree`)
to see what a change did to the verdicts. A measurement, not a gate: it
exits 0 unless a CLI is missing.
"""

import collections
import json
import os
import re
import subprocess
import sys

from corpus_tools import CORPUS, argument_parser, cli_is_usable, corpus_pdfs


def verdicts(cli, profile, files, jobs, timeout):
    """File -> (verdict, {(rule, severity): message}) for every file checked."""
    results = {}
    # In batches, so one slow file costs at most its batch's timeout.
    for start in range(0, len(files), 200):
        batch = files[start:start + 200]
        try:
            done = subprocess.run([cli, "check", "--profile", profile, "--format", "json",
                                   "-j", str(jobs), *batch],
                                  capture_output=True, text=True, timeout=timeout * len(batch))
        except subprocess.TimeoutExpired:
            continue
        for line in done.stdout.splitlines():
            result = json.loads(line)
            findings = {(f["rule"], f["severity"]): f["message"] for f in result["findings"]}
            results[result["file"]] = (result["verdict"], findings)
    return results


def flagged_annotations(findings):
    """The number of annotations a printing-annotation finding names."""
    for (rule, _), message in findings.items():
        if rule == "printing-annotation":
            count = re.match(r"(\d+) annotation", message)
            return int(count.group(1)) if count else 1
    return 0


def main():
    parser = argument_parser(__doc__.splitlines()[0], CORPUS, 30.0, "unused")
    parser.add_argument("--old", required=True, help="the earlier build's veltrine-cli")
    parser.add_argument("--profile", default="sheetfed-offset")
    args = parser.parse_args()
    if not (cli_is_usable(args.old) and cli_is_usable(args.cli)):
        return 2
    files = corpus_pdfs(args.corpus)
    old = verdicts(args.old, args.profile, files, args.jobs, args.timeout)
    new = verdicts(args.cli, args.profile, files, args.jobs, args.timeout)
    both = sorted(set(old) & set(new))
    print(f"{len(both)} files checked by both builds with {args.profile} "
          f"({len(files) - len(both)} unreadable or not checked)")

    changes = collections.Counter()
    appeared = collections.Counter()
    vanished = collections.Counter()
    for file in both:
        (old_verdict, old_findings), (new_verdict, new_findings) = old[file], new[file]
        if old_verdict != new_verdict:
            changes[f"{old_verdict} -> {new_verdict}"] += 1
            if args.verbose:
                gone = sorted(set(old_findings) - set(new_findings))
                came = sorted(set(new_findings) - set(old_findings))
                print(f"  {file}: {old_verdict} -> {new_verdict}; gone {gone}; new {came}")
        for key in set(new_findings) - set(old_findings):
            appeared[key] += 1
        for key in set(old_findings) - set(new_findings):
            vanished[key] += 1
    print(f"verdicts changed: {sum(changes.values())}")
    for change, count in changes.most_common():
        print(f"  {change}: {count}")
    print("findings that appeared (files):")
    for (rule, severity), count in sorted(appeared.items()):
        print(f"  {rule} {severity}: {count}")
    print("findings that went away (files):")
    for (rule, severity), count in sorted(vanished.items()):
        print(f"  {rule} {severity}: {count}")
    for name, results in (("old", old), ("new", new)):
        counts = [flagged_annotations(results[file][1]) for file in both]
        print(f"printing-annotation, {name} build: {sum(1 for c in counts if c)} files, "
              f"{sum(counts)} annotations")
    return 0


if __name__ == "__main__":
    sys.exit(main())
