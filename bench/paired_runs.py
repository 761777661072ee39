#!/usr/bin/env python3
"""Times two commands as whole processes, in turn (A B B A A B ...), after a
warm-up of each, and prints each one's median wall and processor time and the
median of the pair-by-pair ratios A / B, with the machine's load. Taking
them in turn keeps a drift in the machine's speed out of the ratio, and
swapping which goes first keeps out what one run leaves to the next.

    bench/paired_runs.py [--runs N] --label-a NAME --label-b NAME -- A... -- B...

Output, one line each: "a <wall s> <cpu s>", "b <wall s> <cpu s>",
"ratio <wall> <min wall> <max wall> <cpu>", "load <before> <after>".
"""

import argparse
import os
import statistics
import subprocess
import sys
import time


def run_once(command):
    """Wall seconds and processor seconds (user and system, children too)."""
    started = time.perf_counter()
    with subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL) as child:
        _, _, usage = os.wait4(child.pid, 0)
        child.returncode = 0  # reaped here; Popen must not wait again
    wall = time.perf_counter() - started
    return wall, usage.ru_utime + usage.ru_stime


def load():
    with open("/proc/loadavg", encoding="ascii") as averages:
        return averages.read().split()[0]


def main():
    arguments = sys.argv[1:]
    if arguments.count("--") != 2:
        print(__doc__, file=sys.stderr)
        return 2
    first = arguments.index("--")
    second = arguments.index("--", first + 1)
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=21)
    options = parser.parse_args(arguments[:first])
    command_a = arguments[first + 1 : second]
    command_b = arguments[second + 1 :]

    before = load()
    run_once(command_a)
    run_once(command_b)
    a_runs, b_runs = [], []
    for pair in range(options.runs):
        if pair % 2 == 0:
            a_runs.append(run_once(command_a))
            b_runs.append(run_once(command_b))
        else:
            b_runs.append(run_once(command_b))
            a_runs.append(run_once(command_a))
    after = load()

    wall_ratios = [a[0] / b[0] for a, b in zip(a_runs, b_runs)]
    cpu_ratios = [a[1] / b[1] for a, b in zip(a_runs, b_runs) if b[1] > 0]
    for name, runs in (("a", a_runs), ("b", b_runs)):
        print("%s %.4f %.4f" % (name, statistics.median(r[0] for r in runs), statistics.median(r[1] for r in runs)))
    print(
        "ratio %.3f %.3f %.3f %.3f"
        % (statistics.median(wall_ratios), min(wall_ratios), max(wall_ratios), statistics.median(cpu_ratios))
    )
    print("load %s %s" % (before, after))
    return 0


if __name__ == "__main__":
    sys.exit(main())
