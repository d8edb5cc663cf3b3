"""Holds the benchmark medians against their budgets.

    /usr/bin/python3 bench/budgets.py RESULTS.json

RESULTS.json is Google Benchmark's JSON output of pdscout_bench run with
repetitions (--benchmark_repetitions=N --benchmark_report_aggregates_only=true).
Prints every median (CPU time: the other helpers' load on a shared machine
stretches wall time, not the time the benchmark thread runs; for a benchmark
that times itself, its own time) with its
allocations per iteration and, where there is one, its budget and PASS or
FAIL. Exits 1 when a budget is missed.
"""

import json
import sys

# Median CPU time per iteration, in nanoseconds.
BUDGETS_NS = {
    "DecodeClientServerMessage/advertise": 300,
    "DecodeLongText/advertise": 1200,
    "DecodeMessage/heavy_relay": 2500,
    "DecodeLongText/heavy_relay": 9000,
}


def main(argv):
    with open(argv[1]) as f:
        results = json.load(f)["benchmarks"]
    medians = [b for b in results if b.get("aggregate_name") == "median"]
    failed = 0
    print("%-40s %12s %10s %12s  %s" % ("benchmark (median)", "cpu", "allocs", "budget", ""))
    for b in medians:
        name = b["run_name"]
        # A benchmark that times itself (manual time, such as a forked
        # child's own clock) reports that time; the CPU time is the parent's.
        kind = "real_time" if name.endswith("/manual_time") else "cpu_time"
        ns = b[kind] * {"ns": 1, "us": 1e3, "ms": 1e6}[b["time_unit"]]
        allocs = b.get("allocs", 0)
        budget = BUDGETS_NS.get(name)
        verdict = ""
        if budget is not None:
            verdict = "PASS" if ns <= budget else "FAIL"
            failed += verdict == "FAIL"
        print("%-40s %9.0f ns %10.1f %12s  %s" % (name, ns, allocs,
                                                  "%d ns" % budget if budget else "", verdict))
    missing = set(BUDGETS_NS) - {b["run_name"] for b in medians}
    for name in sorted(missing):
        print("%-40s missing from the results  FAIL" % name)
        failed += 1
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
