"""A static build for another CPU, run under qemu-user in the lab.

    PYTHONPATH=lab:tests/e2e /usr/bin/python3 tests/cross/test_emulated.py \\
        QEMU build-mips/pdscout

(scripts/test-cross runs it for the aarch64 and the mips build.) qemu-user
translates the program's system calls for the host kernel, so the program
runs inside the lab's client namespace like a native one, with qemu started
explicitly (no binfmt registration needed). What is specific to emulation:
every netlink message crosses qemu's translation, which knows only part of
rtnetlink, and on a big-endian CPU every header and attribute is byte-swapped
on the way; the checks below make the program enumerate and look up
interfaces through it and put its SOLICIT on the wire, byte for byte.

One lab serves the file; Kea runs for the report case. The elapsed time of
each run is printed, for the README's figures.
"""

import os
import subprocess
import sys
import time
import unittest

import lab
from kea import Kea
from probe_checks import DUID_EPOCH, NO_ANSWER, check_solicit, log_lines
from responder import Reply, Responder, advertise, ia_pd, ia_prefix

QEMU = ""


class Emulated(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        lab.require_lab()
        cls.lab = lab.Lab().__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.lab.close()

    def run_probe(self, args, timeout=60):
        start = time.monotonic()
        run = subprocess.run(["ip", "netns", "exec", self.lab.client_ns, QEMU, lab.PDSCOUT]
                             + list(args), capture_output=True, text=True, timeout=timeout)
        run.elapsed = time.monotonic() - start
        print("\n  %s %s: status %d in %.3f s" % (os.path.basename(QEMU), " ".join(args),
                                                 run.returncode, run.elapsed),
              file=sys.stderr, end="", flush=True)
        return run

    def test_usage_lists_the_namespace_interfaces(self):
        # An RTM_GETLINK dump through qemu: names and indexes as the kernel has them.
        run = self.run_probe([])
        self.assertEqual(run.returncode, 0, run.stderr)
        index = self.lab.index(self.lab.client_ns, self.lab.client_if)
        self.assertIn("available interface - name (index):\n\n  lo (1)\n  pd-client (%d)\n\n"
                      % index, run.stdout)

    def test_lookups(self):
        # Lookups by name and by index, and both failures.
        index = self.lab.index(self.lab.client_ns, self.lab.client_if)
        for arg, want in ((self.lab.client_if, NO_ANSWER), (str(index), NO_ANSWER),
                          ("pd-nosuch", "interface not found"),
                          ("4242", "interface index not found")):
            with self.subTest(arg=arg):
                run = self.run_probe(["-s", arg])
                self.assertEqual(run.returncode, 1)
                self.assertEqual(log_lines(run.stderr), [want])

    def test_solicit_on_the_wire(self):
        def offer(solicit):
            return advertise(solicit, [ia_pd(b"\x01\x00\x00\x00", 1800, 2880,
                                             [ia_prefix(3600, 7200, 56, "2001:db8:1200:ab00::")])])

        with Responder(self.lab, [Reply(0.05, offer)]) as server:
            before = int(time.time()) - DUID_EPOCH
            run = self.run_probe(["-s", self.lab.client_if])
            after = int(time.time()) - DUID_EPOCH
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(len(server.received), 1)
        check_solicit(self, self.lab, server.received[0], before, after)
        self.assertEqual(log_lines(run.stderr),
                         ["got a prefix = 2001:db8:1200:ab00::/56 (pttl=1h0m0s,vttl=2h0m0s)"])

    def test_report_against_kea(self):
        with Kea(self.lab.server_ns, self.lab.server_if, popen=self.lab.popen) as kea:
            run = self.run_probe([self.lab.client_if])
            self.assertEqual(run.returncode, 0, run.stderr + kea.log_text())
            lines = log_lines(run.stderr)
            self.assertEqual(lines[0], "Sending a DHCPv6-PD Solicit on interface pd-client")
            self.assertEqual(lines[-1],
                             "got a prefix = 2001:db8:1200::/56 (pttl=1h0m0s,vttl=2h0m0s)")
            self.assertIn("    IAPD: IAID=0x01000000 T1=30m0s T2=48m0s Options=[\n"
                          "      IA Prefix: {PreferredLifetime=1h0m0s, ValidLifetime=2h0m0s, "
                          "Prefix=2001:db8:1200::/56, Options={[]}}\n", run.stderr)
            self.assertIn("    Domain Search List: [example.com]\n", run.stderr)

            run = self.run_probe(["-s", "-a", "12", self.lab.client_if])
            self.assertEqual(run.returncode, 0, run.stderr + kea.log_text())
            self.assertEqual(log_lines(run.stderr),
                             ["got a prefix = 2001:db8:xxxx:xxxx::/56 (pttl=1h0m0s,vttl=2h0m0s)"])


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    QEMU = sys.argv.pop(1)
    lab.main()
