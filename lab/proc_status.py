"""What the kernel says of a running process's privileges, from
/proc/PID/status: its capability sets, no_new_privs and seccomp mode."""

import time

FIELDS = ("CapInh", "CapPrm", "CapEff", "CapBnd", "CapAmb", "NoNewPrivs", "Seccomp")
NO_CAPABILITIES = "0000000000000000"
SECCOMP_FILTER = "2"


def privileges(pid, tid=None):
    """FIELDS of the process pid (or of its thread tid), as texts."""
    path = "/proc/%d/status" % pid if tid is None else "/proc/%d/task/%s/status" % (pid, tid)
    with open(path) as f:
        fields = dict(line.split(":\t", 1) for line in f.read().splitlines() if ":\t" in line)
    return {k: fields[k].strip() for k in FIELDS}


def wait_for_filter(proc, timeout=10.0):
    """The privileges of the running subprocess proc once its system-call
    filter is in force; fails when it ends or the time runs out first."""
    deadline = time.monotonic() + timeout
    while True:
        if proc.poll() is not None:
            raise AssertionError("the process ended before its filter was seen")
        state = privileges(proc.pid)
        if state["Seccomp"] == SECCOMP_FILTER:
            return state
        if time.monotonic() > deadline:
            raise AssertionError("no filter in force after %.0f s: %s" % (timeout, state))
        time.sleep(0.005)
