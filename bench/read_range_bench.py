#!/usr/bin/env python3
"""Serve a large file through veltrine-bridge in 1 MiB ranges and compare the
rate with reading it with `cat` on the same machine in the same run.

    bench/read_range_bench.py [--bridge PATH] [--size-mb 200] [--rounds 3]

The file is granted through a queued dialog answer, then read_pdf_range is
called for every 1 MiB range in order over one keep-alive connection, the way
the page's renderer asks for them. Prints the median MB/s of each and the
mean time per call beyond the time the raw read takes.
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

from bridge_session import BridgeSession

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MIB = 1024 * 1024


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bridge", default=os.path.join(ROOT, "build/tools/veltrine-bridge"))
    parser.add_argument("--size-mb", type=int, default=200)
    parser.add_argument("--rounds", type=int, default=3)
    args = parser.parse_args()

    folder = tempfile.mkdtemp(prefix="veltrine-range-")
    target = os.path.join(folder, "large.pdf")
    with open(target, "wb") as out:
        chunk = os.urandom(MIB)
        for _ in range(args.size_mb):
            out.write(chunk)
    size = os.path.getsize(target)

    try:
        with BridgeSession(args.bridge) as bridge:
            bridge.grant(target)
            bridge_rates, cat_rates, per_call = [], [], []
            for _ in range(args.rounds):
                start = time.perf_counter()
                subprocess.run(["cat", target], stdout=subprocess.DEVNULL, check=True)
                cat_seconds = time.perf_counter() - start
                cat_rates.append(size / cat_seconds / 1e6)

                calls = 0
                start = time.perf_counter()
                for begin in range(0, size, MIB):
                    end = min(begin + MIB, size)
                    status, data = bridge.post("/ipc/read_pdf_range",
                                               {"path": target, "begin": begin, "end": end})
                    if status != 200 or len(data) != end - begin:
                        sys.exit(f"range {begin}-{end} failed: {status}")
                    calls += 1
                seconds = time.perf_counter() - start
                bridge_rates.append(size / seconds / 1e6)
                per_call.append((seconds - cat_seconds) / calls * 1e3)
    finally:
        os.remove(target)
        os.rmdir(folder)

    bridge = statistics.median(bridge_rates)
    cat = statistics.median(cat_rates)
    print(f"file: {size / 1e6:.0f} MB in {MIB}-byte ranges, {args.rounds} rounds")
    print(f"read_pdf_range via bridge: {bridge:8.0f} MB/s (median)")
    print(f"cat FILE > /dev/null:      {cat:8.0f} MB/s (median)")
    print(f"ratio bridge / cat:        {bridge / cat:8.3f}")
    print(f"time per call beyond the raw read: {statistics.median(per_call):.3f} ms "
          "(HTTP, JSON and the client included)")


if __name__ == "__main__":
    main()
