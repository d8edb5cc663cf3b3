"""The lab behind scripts/demo: a throwaway pair of namespaces with Kea on
one side and pdscout, with its message trace, on the other.

    /usr/bin/python3 lab/demo_lab.py PATH_OF_PDSCOUT [PDSCOUT OPTIONS...]

The options are passed to pdscout before the interface name. The exit status
is pdscout's. When DEMO_STATE names a file, what the demo makes is written
into it as soon as it exists, a line each ("netns NAME" or "dir PATH"), so
that the calling script can remove it even if this process is killed
outright; the lab removes it all itself on every other exit.
"""

import os
import shlex
import subprocess
import sys

import lab
from kea import Kea


def note(text):
    print("demo: " + text, flush=True)


def record(kind, *names):
    state = os.environ.get("DEMO_STATE")
    if state:
        with open(state, "a") as f:
            f.writelines("%s %s\n" % (kind, n) for n in names)


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    pdscout = os.path.abspath(argv[1])
    args = argv[2:]
    reason = lab.unavailable_reason()
    if reason:
        print("demo: " + reason, file=sys.stderr)
        return 1
    with lab.Lab() as l:
        record("netns", l.client_ns, l.server_ns)
        record("dir", l.tmpdir)
        note("client namespace %s, interface %s, link-local %s"
             % (l.client_ns, l.client_if, l.client_ll))
        note("server namespace %s, interface %s, link-local %s"
             % (l.server_ns, l.server_if, l.server_ll))
        with Kea(l.server_ns, l.server_if, popen=l.popen) as kea:
            record("dir", kea.dir)
            note("kea-dhcp6 listens on %s, delegating /56 prefixes out of 2001:db8:1200::/40"
                 % l.server_if)
            argv_probe = [pdscout] + args + [l.client_if]
            shown = [argv[1]] + argv_probe[1:]
            note("running: " + " ".join(shlex.quote(a) for a in shown))
            print(flush=True)
            run = subprocess.run(["ip", "netns", "exec", l.client_ns] + argv_probe,
                                 stdin=subprocess.DEVNULL)
            print(flush=True)
            note("pdscout exited with status %d" % run.returncode)
    note("lab removed")
    return run.returncode


if __name__ == "__main__":
    sys.exit(main(sys.argv))
