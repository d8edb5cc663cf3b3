"""Least privilege while the probe reads the network: once its socket is bound
and its SOLICIT has left, every thread of the process has no capabilities,
no_new_privs set and the system-call filter in force (seccomp mode 2), and
the run's output is what it was. As root, and as an ordinary user holding only the capability to bind
the client port, which cannot empty the bounding set (that needs
CAP_SETPCAP) but gives up everything else."""

import os
import subprocess
import time

import lab
from probe_checks import NO_ANSWER, log_lines
from proc_status import NO_CAPABILITIES, SECCOMP_FILTER, privileges
from responder import Reply, Responder, advertise, ia_pd, ia_prefix

# An ordinary user with CAP_NET_BIND_SERVICE only, handed through exec in the
# ambient set (setpriv is util-linux's).
AS_NOBODY = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
             "--inh-caps=-all,+net_bind_service", "--ambient-caps=-all,+net_bind_service"]


def offer(solicit):
    return advertise(solicit, [ia_pd(b"\x01\x00\x00\x00", 1800, 2880,
                                     [ia_prefix(3600, 7200, 56, "2001:db8:1200:ab00::")])])


def thread_states(proc):
    """The status fields of every thread of the running proc, read once it
    has two threads (the receive thread starts after confinement)."""
    tasks = "/proc/%d/task" % proc.pid
    while True:
        try:
            ids = os.listdir(tasks)
        except FileNotFoundError:
            ids = []
        if len(ids) >= 2:
            break
        if proc.poll() is not None:
            raise AssertionError("the probe ended before its receive thread was seen")
        time.sleep(0.005)
    return {tid: privileges(proc.pid, tid) for tid in ids}


def nobody_can_run():
    """Whether the ordinary user can reach and run the binary (every folder
    on its path must let others in)."""
    run = subprocess.run(AS_NOBODY + [lab.PDSCOUT, "-v"], capture_output=True)
    return run.returncode == 0


class Confinement(lab.LabTestCase):

    def check_waiting_threads(self, prefix, bounding):
        """Runs the probe with no server and checks every thread while it
        waits; bounding is CapBnd's expected value, or None for any."""
        p = self.lab.popen(self.lab.client_ns,
                           prefix + [lab.PDSCOUT, "-s", self.lab.client_if], text=True)
        try:
            states = thread_states(p)
        finally:
            out, err = p.communicate(timeout=10)
        self.assertEqual(len(states), 2, states)
        for tid, s in states.items():
            for cap in ("CapInh", "CapPrm", "CapEff", "CapAmb"):
                self.assertEqual(s[cap], NO_CAPABILITIES, (tid, s))
            if bounding is not None:
                self.assertEqual(s["CapBnd"], bounding, (tid, s))
            self.assertEqual(s["NoNewPrivs"], "1", (tid, s))
            self.assertEqual(s["Seccomp"], SECCOMP_FILTER, (tid, s))
        # Nothing more said than without confinement.
        self.assertEqual(p.returncode, 1, err)
        self.assertEqual(log_lines(err), [NO_ANSWER])
        self.assertEqual(out, "")

    def test_every_thread_confined_while_waiting(self):
        self.check_waiting_threads([], NO_CAPABILITIES)

    def test_every_thread_confined_while_waiting_unprivileged(self):
        if not nobody_can_run():
            self.skipTest("the unprivileged user cannot reach " + lab.PDSCOUT)
        self.check_waiting_threads(AS_NOBODY, None)

    def test_unprivileged_run_reports(self):
        # The whole run as the ordinary user: bind, confinement without the
        # bounding set, the exchange and the report.
        if not nobody_can_run():
            self.skipTest("the unprivileged user cannot reach " + lab.PDSCOUT)
        with Responder(self.lab, [Reply(0.05, offer)]):
            run = subprocess.run(["ip", "netns", "exec", self.lab.client_ns] + AS_NOBODY
                                 + [lab.PDSCOUT, "-s", self.lab.client_if],
                                 capture_output=True, text=True, timeout=30)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(log_lines(run.stderr),
                         ["got a prefix = 2001:db8:1200:ab00::/56 (pttl=1h0m0s,vttl=2h0m0s)"])


if __name__ == "__main__":
    lab.main()
