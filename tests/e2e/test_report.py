"""The prefix report end to end: pdscout against Kea, and against the
scripted responder for the answers Kea never gives."""

import re
import struct

import lab
from kea import Kea
from responder import Reply, Responder, advertise, ia_pd, ia_prefix, option, xid
from tshark_check import CrossCheck

# Every log line starts with the local date and time.
STAMP = re.compile(r"^\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} ")
IAID = b"\x01\x00\x00\x00"
OPTION_STATUS_CODE = 13


def status_code(code, text):
    return option(OPTION_STATUS_CODE, struct.pack("!H", code) + text.encode())


class ReportCase(lab.LabTestCase):
    def unstamped(self, text):
        """The lines of a stream, each checked for and stripped of its date
        and time."""
        lines = text.splitlines()
        for line in lines:
            self.assertRegex(line, STAMP)
        return [STAMP.sub("", line, count=1) for line in lines]

    def run_probe(self, *args):
        return self.lab.run_pdscout(list(args) + [self.lab.client_if])


class AgainstKea(ReportCase):
    def setUp(self):
        super().setUp()
        self.kea = Kea(self.lab.server_ns, self.lab.server_if, popen=self.lab.popen)
        self.kea.__enter__()
        self.addCleanup(self.kea.stop)
        self.cross = CrossCheck(self, self.lab)

    def run_probe(self, *args):
        # Every run is captured, and checked against tshark at the end of
        # the test.
        return self.cross.run(list(args), anonymised="-a" in args)

    def check_ok(self, run):
        self.assertEqual(run.returncode, 0, run.stderr + self.kea.log_text())
        self.assertEqual(run.stdout, "")

    def test_report_line_after_progress_and_trace(self):
        run = self.run_probe()
        self.check_ok(run)
        self.assertEqual(self.unstamped(run.stderr.splitlines()[0]),
                         ["Sending a DHCPv6-PD Solicit on interface pd-client"])
        self.assertEqual(self.unstamped(run.stderr.splitlines()[-1]),
                         ["got a prefix = 2001:db8:1200::/56 (pttl=1h0m0s,vttl=2h0m0s)"])
        self.assertEqual(run.stderr.count("got a prefix"), 1)
        self.assertIn("sent message: ", run.stderr)
        self.assertIn("received message: ", run.stderr)
        # The trace shows Kea's IA_PD as the report saw it.
        self.assertIn("    IAPD: IAID=0x01000000 T1=30m0s T2=48m0s Options=[\n"
                      "      IA Prefix: {PreferredLifetime=1h0m0s, ValidLifetime=2h0m0s, "
                      "Prefix=2001:db8:1200::/56, Options={[]}}\n"
                      "    ]\n", run.stderr)
        self.cross.verify()

    def test_silent_writes_only_the_report(self):
        run = self.run_probe("-s")
        self.check_ok(run)
        self.assertTrue(run.stderr.endswith(")\n"))
        self.assertEqual(self.unstamped(run.stderr),
                         ["got a prefix = 2001:db8:1200::/56 (pttl=1h0m0s,vttl=2h0m0s)"])
        self.cross.verify()

    def test_anonymised(self):
        # A fresh Kea offers 2001:db8:1200::/56 first, then
        # 2001:db8:1200:100::/56: the second shows a hidden fourth group.
        for show, want in (("12", "2001:db8:xxxx::/56"),
                           ("123", "2001:db8:1200:xxxx::/56")):
            with self.subTest(show=show):
                run = self.run_probe("-s", "-a", show)
                self.check_ok(run)
                self.assertEqual(self.unstamped(run.stderr),
                                 ["got a prefix = %s (pttl=1h0m0s,vttl=2h0m0s)" % want])
        self.cross.verify()


def prefix_56(preferred=3600, valid=7200):
    return ia_prefix(preferred, valid, 56, "2001:db8:1200::")


class AgainstResponder(ReportCase):
    # name, top-level options after the identifiers, exit status, the lines
    # on the diagnostic stream with -s (date and time stripped)
    CASES = [
        ("two prefixes in order",
         [ia_pd(IAID, 1800, 2880, [prefix_56(),
                                   ia_prefix(60, 90, 64, "2001:db8:ffff:1::")])], 0,
         ["got a prefix = 2001:db8:1200::/56 (pttl=1h0m0s,vttl=2h0m0s)",
          "got a prefix = 2001:db8:ffff:1::/64 (pttl=1m0s,vttl=1m30s)"]),
        ("all-ones and zero lifetimes",
         [ia_pd(IAID, 0xFFFFFFFF, 0xFFFFFFFF, [prefix_56(0xFFFFFFFF, 0xFFFFFFFF),
                                               prefix_56(0, 0)])], 0,
         ["got a prefix = 2001:db8:1200::/56 (pttl=1193046h28m15s,vttl=1193046h28m15s)",
          "got a prefix = 2001:db8:1200::/56 (pttl=0s,vttl=0s)"]),
        ("prefix lengths 0 and 200 have no network",
         [ia_pd(IAID, 0, 0, [ia_prefix(3600, 7200, 0, "2001:db8:1200::"),
                             ia_prefix(3600, 7200, 200, "2001:db8:1200::")])], 0,
         ["got a prefix = <nil> (pttl=1h0m0s,vttl=2h0m0s)",
          "got a prefix = <nil> (pttl=1h0m0s,vttl=2h0m0s)"]),
        ("host bits kept",
         [ia_pd(IAID, 0, 0, [ia_prefix(3600, 7200, 48, "2001:db8::1")])], 0,
         ["got a prefix = 2001:db8::1/48 (pttl=1h0m0s,vttl=2h0m0s)"]),
        ("a Status Code beside the prefix",
         [ia_pd(IAID, 0, 0, [status_code(0, "ok"), prefix_56()])], 0,
         ["got a prefix = 2001:db8:1200::/56 (pttl=1h0m0s,vttl=2h0m0s)"]),
        ("IA_PD with only a Status Code",
         [ia_pd(IAID, 0, 0, [status_code(6, "no prefixes available")])], 1,
         ["no prefix found"]),
        ("no IA_PD", [status_code(6, "no prefixes available")], 1, ["no IAPD found"]),
        ("first of two IA_PDs empty",
         [ia_pd(IAID, 0, 0), ia_pd(b"\x02\x00\x00\x00", 0, 0, [prefix_56()])], 1,
         ["no prefix found"]),
        ("IA Prefix only in an IA_PD inside the IA_PD",
         [ia_pd(IAID, 0, 0, [ia_pd(IAID, 0, 0, [prefix_56()])])], 1, ["no prefix found"]),
    ]

    def test_report_of_each_answer(self):
        for name, options, status, lines in self.CASES:
            with self.subTest(name):
                with Responder(self.lab, [Reply(0.05, lambda s, o=options: advertise(s, o))]):
                    run = self.run_probe("-s")
                self.assertEqual(run.returncode, status, run.stderr)
                self.assertEqual(run.stdout, "")
                self.assertEqual(self.unstamped(run.stderr), lines)

    def test_malformed_answers_are_dropped_without_a_trace(self):
        # Each would report 2001:db8:bad::/64 if any of it were taken.
        bad_prefix = ia_prefix(1, 1, 64, "2001:db8:bad::")
        bad = [
            # Too short to be a message.
            lambda s: bytes([2]) + xid(s)[:2],
            # An IA Prefix of 24 bytes.
            lambda s: advertise(s, [ia_pd(IAID, 0, 0, [
                bad_prefix, option(26, struct.pack("!IIB", 1, 1, 64) + bytes(15))])]),
            # Two bytes left over inside the IA_PD.
            lambda s: advertise(s, [option(25, IAID + bytes(8) + bad_prefix + b"\0\0")]),
            # A nested option running past the IA_PD's end.
            lambda s: advertise(s, [option(25, IAID + bytes(8) + bad_prefix
                                           + b"\x00\x1a\x00\x40" + bytes(25))]),
            # An option running past the end of the datagram.
            lambda s: advertise(s, [ia_pd(IAID, 0, 0, [bad_prefix])]) + b"\x00\x07\x00\x09\x01",
            # Two bytes left over after the last option.
            lambda s: advertise(s, [ia_pd(IAID, 0, 0, [bad_prefix])]) + b"\x00\x07",
        ]
        script = [Reply(0.02 * (i + 1), b) for i, b in enumerate(bad)]
        script.append(Reply(0.3, lambda s: advertise(s, [ia_pd(IAID, 0, 0, [prefix_56()])])))
        with Responder(self.lab, script) as server:
            run = self.run_probe()
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(len(server.solicits), 1)
        self.assertEqual(run.stderr.count("sent message: "), 1)
        self.assertEqual(run.stderr.count("received message: "), 1)
        self.assertNotIn("2001:db8:bad::", run.stderr)
        self.assertEqual(self.unstamped(run.stderr.splitlines()[-1]),
                         ["got a prefix = 2001:db8:1200::/56 (pttl=1h0m0s,vttl=2h0m0s)"])


if __name__ == "__main__":
    lab.main()
