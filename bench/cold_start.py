#!/usr/bin/env python3
"""Cold start of the packed client: starts it headless N times (20 by default), each on a fresh storage
folder, and takes the time from just before the exec to the first composed frame, which the client logs
("first frame composed, ... at T ms since 1970"). Prints each time, then the median, the fastest and the
slowest (goal: median under 300 ms).

usage: bench/cold_start.py BUILD_DIR [RUNS]    (BUILD_DIR holds kestrove and bundle/, a Release build)
"""
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

FRAME = re.compile(r"first frame composed, [0-9.]+ ms after main, at ([0-9.]+) ms since 1970")


def one_run(program, bundle):
    storage = tempfile.mkdtemp(prefix="kestrove_cold_")
    try:
        start = time.time_ns() / 1e6
        out = subprocess.run([program, "--headless", "--bundle", bundle, "--storage", storage, "--run-for", "50"],
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=True, timeout=60).stdout
        m = FRAME.search(out.decode("utf-8", "replace"))
        if not m:
            raise RuntimeError("the client logged no composed frame")
        return float(m.group(1)) - start
    finally:
        shutil.rmtree(storage, ignore_errors=True)


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    build = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    program = os.path.join(build, "kestrove")
    bundle = os.path.join(build, "bundle")
    times = []
    for i in range(runs):
        t = one_run(program, bundle)
        times.append(t)
        print("run %2d: %.1f ms" % (i + 1, t))
    print("cold start, exec to first composed frame over %d runs: median %.1f ms, fastest %.1f ms, slowest %.1f ms "
          "(goal: median under 300 ms)" % (runs, statistics.median(times), min(times), max(times)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
