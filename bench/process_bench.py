"""Whole-process cost of a probe run, against its floor.

    /usr/bin/python3 bench/process_bench.py PDSCOUT FLOOR_CLIENT [RUNS]

Builds the end-to-end lab (lab/lab.py: two network namespaces joined
by a veth pair) with Kea on the server side, logging at WARN, and then runs,
alternately and RUNS times each (default 30), the two in turn going first,
  pdscout -s pd-client        the probe, silent: one SOLICIT, one ADVERTISE,
                              the report line
  floor_client pd-client      the same 81-byte SOLICIT from the same address
                              and port, waiting for one reply, and nothing else
Each run is timed from spawning the process to reaping it, in the client
namespace. Prints both medians, their ratio, Kea's own answer time (its
receive-to-send gap is not visible from here, so the floor stands for it:
the floor is the round trip plus process start), and the probe's peak RSS
taken with GNU time (-f %M) over a few further runs. The last line is
machine-readable:
    RESULT probe_ms=... floor_ms=... ratio=... rss_kib=...
Needs root (namespaces). Exits 1 when a run fails.
"""

import contextlib
import ctypes
import os
import statistics
import subprocess
import sys
import tempfile
import time

import kea
import lab

_CLONE_NEWNET = 0x40000000
RSS_RUNS = 5


def enter_namespace(ns):
    """Moves this (single) thread into namespace ns; processes spawned from
    it start there, with no 'ip netns exec' in between."""
    libc = ctypes.CDLL(None, use_errno=True)
    with open("/var/run/netns/" + ns) as f:
        if libc.setns(f.fileno(), _CLONE_NEWNET) != 0:
            err = ctypes.get_errno()
            raise OSError(err, "setns: " + os.strerror(err))


def timed_run(argv):
    """Seconds from spawn to exit, and the exit status."""
    devnull = os.open(os.devnull, os.O_RDWR)
    try:
        start = time.perf_counter()
        pid = os.posix_spawn(argv[0], argv, os.environ,
                             file_actions=[(os.POSIX_SPAWN_DUP2, devnull, 0),
                                           (os.POSIX_SPAWN_DUP2, devnull, 1),
                                           (os.POSIX_SPAWN_DUP2, devnull, 2)])
        _, status = os.waitpid(pid, 0)
        elapsed = time.perf_counter() - start
    finally:
        os.close(devnull)
    return elapsed, os.waitstatus_to_exitcode(status)


def peak_rss_kib(argv):
    """Peak resident set size in KiB, as GNU time reports it (%M)."""
    with tempfile.NamedTemporaryFile("r") as out:
        run = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", out.name] + argv,
                             stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
        if run.returncode != 0:
            raise RuntimeError("%s exited with status %d" % (argv[0], run.returncode))
        return int(out.read().split()[-1])


def warn_config():
    """The lab's Kea configuration with logging at WARN instead of DEBUG."""
    with open(kea.TEMPLATE) as f:
        text = f.read()
    text = text.replace('"severity": "DEBUG"', '"severity": "WARN"')
    text = text.replace('"debuglevel": 50', '"debuglevel": 0')
    f = tempfile.NamedTemporaryFile("w", suffix=".json", delete=False)
    f.write(text)
    f.close()
    return f.name


@contextlib.contextmanager
def warn_lab():
    """A lab with Kea on its server side, logging at WARN, and this (single)
    thread moved into its client namespace; yields the lab."""
    template, config = kea.TEMPLATE, warn_config()
    kea.TEMPLATE = config
    try:
        with lab.Lab() as l, kea.Kea(l.server_ns, l.server_if, popen=l.popen):
            enter_namespace(l.client_ns)
            yield l
    finally:
        kea.TEMPLATE = template
        os.unlink(config)


def main(argv):
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    pdscout, floor = os.path.abspath(argv[1]), os.path.abspath(argv[2])
    runs = int(argv[3]) if len(argv) > 3 else 30
    reason = lab.unavailable_reason()
    if reason:
        print("process benchmark skipped: " + reason)
        return 0

    with warn_lab() as l:
        probe_argv = [pdscout, "-s", l.client_if]
        floor_argv = [floor, l.client_if]
        # One of each first: page cache, Kea's first-answer work.
        for a in (probe_argv, floor_argv):
            _, code = timed_run(a)
            if code != 0:
                print("%s exited with status %d" % (a[0], code))
                return 1
        probe, floor_t = [], []
        pair = ((probe_argv, probe), (floor_argv, floor_t))
        for i in range(runs):
            # Each program goes first in every other round, so that
            # neither always follows the other (Kea's and the kernel's
            # after-work from the previous exchange falls on both alike).
            for a, times in (pair if i % 2 == 0 else pair[::-1]):
                t, code = timed_run(a)
                if code != 0:
                    print("%s exited with status %d" % (a[0], code))
                    return 1
                times.append(t)
        rss = max(peak_rss_kib(probe_argv) for _ in range(RSS_RUNS))

    p = statistics.median(probe) * 1e3
    f = statistics.median(floor_t) * 1e3
    print("probe  (pdscout -s):  median %.3f ms over %d runs (min %.3f, max %.3f)"
          % (p, runs, min(probe) * 1e3, max(probe) * 1e3))
    print("floor  (floor_client): median %.3f ms over %d runs (min %.3f, max %.3f)"
          % (f, runs, min(floor_t) * 1e3, max(floor_t) * 1e3))
    print("ratio  probe/floor:   %.3f" % (p / f))
    print("peak RSS of the probe: %d KiB (GNU time %%M, largest of %d runs)" % (rss, RSS_RUNS))
    print("RESULT probe_ms=%.3f floor_ms=%.3f ratio=%.3f rss_kib=%d" % (p, f, p / f, rss))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
