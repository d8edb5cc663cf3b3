"""One run of pdscout from end to end: usage, the SOLICIT on the wire, the
exchange's outcomes and the opening failures, against the scripted responder."""

import re
import time

import lab
from probe_checks import (DUID_EPOCH, LOG_HEADER, NO_ANSWER, OPTION_LIST, check_failures,
                          check_solicit, log_lines)
from responder import Reply, Responder, advertise, ia_pd, ia_prefix, reply, xid





def offer(solicit):
    return advertise(solicit, [ia_pd(b"\x01\x00\x00\x00", 1800, 2880,
                                     [ia_prefix(3600, 7200, 56, "2001:db8:1200:ab00::")])])


class Spine(lab.LabTestCase):

    def test_usage_lists_the_interfaces_of_the_namespace(self):
        run = self.lab.run_pdscout([])
        self.assertEqual(run.returncode, 0)
        index = self.lab.index(self.lab.client_ns, self.lab.client_if)
        self.assertEqual(
            run.stdout,
            "Usage: %s [options] [interface name] or [interface index]\n"
            "available interface - name (index):\n"
            "\n"
            "  lo (1)\n"
            "  pd-client (%d)\n"
            "\n"
            "Available options:\n" % (lab.PDSCOUT, index))
        self.assertEqual(run.stderr, OPTION_LIST)

    def test_solicit_on_the_wire_and_advertise_reported(self):
        with Responder(self.lab, [Reply(0.1, offer)]) as server:
            before = int(time.time()) - DUID_EPOCH
            run = self.lab.run_pdscout([self.lab.client_if])
            after = int(time.time()) - DUID_EPOCH

        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(len(server.received), 1)
        s = check_solicit(self, self.lab, server.received[0], before, after)

        lines = log_lines(run.stderr)
        self.assertEqual(lines[0], "Sending a DHCPv6-PD Solicit on interface pd-client")
        self.assertTrue(re.match(r"\[dhcpv6\] " + LOG_HEADER + "sent message: Message\\{$",
                                 run.stderr.splitlines()[1]), run.stderr)
        self.assertIn("  TransactionID=0x%s\n" % xid(s).hex(), run.stderr)
        self.assertIn(" received message: Message{\n  MessageType=ADVERTISE\n", run.stderr)
        self.assertEqual(lines[-1],
                         "got a prefix = 2001:db8:1200:ab00::/56 (pttl=1h0m0s,vttl=2h0m0s)")
        self.assertEqual(run.stdout, "")

    def test_hint_and_silence(self):
        cases = [
            # -p value, the IA Prefix's length byte and address field
            ("10.0.0.0/8", "08 00000000 00000000 0000ffff 0a000000"),
            ("2001:db8::1/48", "30 20010db8 00000000 00000000 00000001"),
            ("::/0", "00 00000000 00000000 00000000 00000000"),
        ]
        for hint, tail in cases:
            with self.subTest(hint=hint):
                with Responder(self.lab, [Reply(0.05, offer)]) as server:
                    run = self.lab.run_pdscout(["-s", "-p", hint, self.lab.client_if])
                self.assertEqual(run.returncode, 0, run.stderr)
                self.assertEqual(server.solicits[0][64:].hex(), bytes.fromhex(tail).hex())
                # Silent: the report line alone.
                self.assertEqual(
                    log_lines(run.stderr),
                    ["got a prefix = 2001:db8:1200:ab00::/56 (pttl=1h0m0s,vttl=2h0m0s)"])

    def test_rejected_reply_restarts_the_wait(self):
        # Ignored without a word: an ADVERTISE for another transaction and a
        # datagram that is no DHCPv6 message. The REPLY at 0.5 s has the right
        # ID but the wrong type: the 2-second wait starts again from it.
        def other_xid(s):
            return advertise(bytes([1]) + bytes(b ^ 0xff for b in xid(s)) + s[4:])

        script = [Reply(0.2, other_xid), Reply(0.3, b"\x02\x00"), Reply(0.5, reply)]
        with Responder(self.lab, script):
            run = self.lab.run_pdscout([self.lab.client_if])
        self.assertEqual(run.returncode, 1)
        self.assertEqual(log_lines(run.stderr)[-1], NO_ANSWER)
        self.assertNotIn("received message", run.stderr)
        self.assertGreaterEqual(run.elapsed, 2.4)
        self.assertLess(run.elapsed, 7)

    def test_no_server_fails_after_two_seconds(self):
        run = self.lab.run_pdscout(["-s", self.lab.client_if])
        self.assertEqual(run.returncode, 1)
        self.assertEqual(log_lines(run.stderr), [NO_ANSWER])
        self.assertGreaterEqual(run.elapsed, 1.9)
        self.assertLess(run.elapsed, 6)

    def test_interface_without_link_local_address(self):
        ns = self.lab.client_ns
        # A second veth pair whose client end has IPv6 switched off.
        self.lab.ip(ns, "link", "add", "pd-nolink", "type", "veth", "peer", "name", "pd-peer")
        self.lab.sysctl(ns, "net/ipv6/conf/pd-nolink/disable_ipv6", "1")
        self.lab.ip(ns, "addr", "add", "192.0.2.1/24", "dev", "pd-nolink")
        self.lab.ip(ns, "link", "set", "pd-nolink", "up")
        self.lab.ip(ns, "link", "set", "pd-peer", "up")
        index = self.lab.index(ns, "pd-nolink")
        # lo has ::1 and 127.0.0.1 but nothing in fe80::/10.
        for arg, name in (("pd-nolink", "pd-nolink"), (str(index), "pd-nolink"), ("lo", "lo")):
            with self.subTest(arg=arg):
                run = self.lab.run_pdscout([arg])
                self.assertEqual(run.returncode, 1)
                self.assertEqual(log_lines(run.stderr),
                                 ["Sending a DHCPv6-PD Solicit on interface " + name,
                                  "no matching address found for interface " + name])

    def test_failures_and_exit_statuses(self):
        check_failures(self, self.lab.run_pdscout, lab.PDSCOUT)


if __name__ == "__main__":
    lab.main()
