#!/usr/bin/python3
"""pdscout-decode on a live link in the lab (root: network namespaces).

    PYTHONPATH=lab /usr/bin/python3 tests/decode/test_live.py PATH_OF_PDSCOUT_DECODE

A capture on the server's end of the lab's veth pair while dhclient -6 -P
talks to Kea: -c stops after that many messages, and SIGINT (Ctrl-C) ends
the capture with the summary.
"""

import os
import signal
import subprocess
import sys
import time

import kea
import lab
from proc_status import NO_CAPABILITIES, wait_for_filter

DECODE = ""


def dhclient(l):
    subprocess.run(["ip", "netns", "exec", l.client_ns, "dhclient", "-6", "-P", "-1",
                    "-lf", os.path.join(l.tmpdir, "leases"), "-pf", os.path.join(l.tmpdir, "pid"),
                    "-sf", "/bin/true", l.client_if],
                   check=True, timeout=60, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def start(l, args):
    p = subprocess.Popen(["ip", "netns", "exec", l.server_ns, DECODE] + args,
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    time.sleep(1.0)  # the capture is open well within this
    return p


class Live(lab.LabTestCase):
    def test_count_stops_the_capture(self):
        with kea.Kea(self.lab.server_ns, self.lab.server_if):
            p = start(self.lab, ["-c", "4", "-i", self.lab.server_if])
            # Capturing took CAP_NET_RAW; reading the capture takes nothing.
            state = wait_for_filter(p)
            for cap in ("CapInh", "CapPrm", "CapEff", "CapBnd", "CapAmb"):
                self.assertEqual(state[cap], NO_CAPABILITIES, (cap, state))
            self.assertEqual(state["NoNewPrivs"], "1", state)
            dhclient(self.lab)
            out, err = p.communicate(timeout=30)
        self.assertEqual(p.returncode, 0, err)
        self.assertRegex(out.splitlines()[0], r"^\d{4}-\d\d-\d\dT[\d:.]{15}Z \[fe80::[0-9a-f:]+\]:546 "
                                              r"> \[ff02::1:2\]:547 length \d+$")
        for kind in ("SOLICIT", "ADVERTISE", "REQUEST", "REPLY"):
            self.assertIn("  MessageType=%s\n" % kind, out)
        self.assertIn("\nsummary\n", out)
        self.assertIn("  datagrams 4: 4 DHCPv6 messages decoded, 0 undecodable, 0 not DHCPv6\n",
                      out)

    def test_interrupt_prints_the_summary(self):
        with kea.Kea(self.lab.server_ns, self.lab.server_if):
            p = start(self.lab, ["-s", "-i", self.lab.server_if])
            dhclient(self.lab)
            time.sleep(0.5)
            p.send_signal(signal.SIGINT)
            out, err = p.communicate(timeout=30)
        self.assertEqual(p.returncode, 0, err)
        self.assertTrue(out.startswith("summary\nclient DUID-LLT{"), out)
        self.assertIn("  answered 1 SOLICITs: 1 with a prefix, 0 without\n", out)

    def test_missing_interface(self):
        r = subprocess.run([DECODE, "-i", "no-such-if0"], capture_output=True, text=True,
                           timeout=30)
        self.assertEqual(r.returncode, 1)
        self.assertIn("no-such-if0", r.stderr)


if __name__ == "__main__":
    DECODE = os.path.abspath(sys.argv[1])
    lab.main()
