"""Several servers on one link, played by the scripted responder under two
server DUIDs: an ADVERTISE without a prefix does not hide one with a prefix
that comes later in the wait, and is reported only when none comes."""

import struct

import lab
from probe_checks import log_lines
from responder import Reply, Responder, advertise, ia_pd, ia_prefix, option, reply

IAID = b"\x01\x00\x00\x00"
OFFERING = bytes.fromhex("0003 0001 02005e0000aa".replace(" ", ""))
REFUSING = bytes.fromhex("0003 0001 02005e0000bb".replace(" ", ""))
OFFER = "got a prefix = 2001:db8:1200:ab00::/56 (pttl=1h0m0s,vttl=2h0m0s)"


def offer(solicit):
    return advertise(solicit, [ia_pd(IAID, 1800, 2880,
                                     [ia_prefix(3600, 7200, 56, "2001:db8:1200:ab00::")])],
                     server_duid=OFFERING)


def no_prefix_avail(solicit):
    # What a server with nothing to delegate answers: status NoPrefixAvail (6)
    # inside the IA_PD.
    status = option(13, struct.pack("!H", 6) + b"no prefixes available")
    return advertise(solicit, [ia_pd(IAID, 0, 0, [status])], server_duid=REFUSING)


def no_ia_pd(solicit):
    return advertise(solicit, [option(13, struct.pack("!H", 6) + b"no prefixes")],
                     server_duid=REFUSING)


class SeveralServers(lab.LabTestCase):

    def test_which_advertise_is_reported(self):
        cases = [
            # name, script, exit status, last log line, "received message"
            # count, elapsed bounds (s): at once, or at the end of the wait
            ("no prefix, then a prefix: the prefix",
             [Reply(0.05, no_prefix_avail), Reply(0.3, offer)], 0, OFFER, 2, (0.3, 1.5)),
            ("a prefix, then no prefix: the first at once",
             [Reply(0.05, offer), Reply(0.3, no_prefix_avail)], 0, OFFER, 1, (0.0, 1.5)),
            ("no prefix alone: today's failure, at the end of the wait",
             [Reply(0.05, no_prefix_avail)], 1, "no prefix found", 1, (1.9, 4.0)),
            ("two without a prefix: the first one's failure",
             [Reply(0.05, no_ia_pd), Reply(0.3, no_prefix_avail)], 1, "no IAPD found", 2,
             (1.9, 4.0)),
            # Kept ADVERTISEs leave the deadline where it was.
            ("no prefix, then a prefix after the wait",
             [Reply(0.05, no_prefix_avail), Reply(2.6, offer)], 1, "no prefix found", 1,
             (1.9, 4.0)),
            # A REPLY still restarts the wait, also after a kept ADVERTISE.
            ("no prefix, a REPLY, then a prefix in the restarted wait",
             [Reply(0.05, no_prefix_avail), Reply(1.0, reply), Reply(2.6, offer)], 0, OFFER, 2,
             (2.5, 4.0)),
        ]
        for name, script, status, last, received, (low, high) in cases:
            with self.subTest(name):
                with Responder(self.lab, script) as server:
                    run = self.lab.run_pdscout([self.lab.client_if])
                self.assertEqual(run.returncode, status, run.stderr)
                self.assertEqual(len(server.solicits), 1)
                lines = log_lines(run.stderr)
                self.assertEqual(lines[-1], last)
                self.assertEqual(run.stderr.count("received message: "), received)
                self.assertGreaterEqual(run.elapsed, low)
                self.assertLessEqual(run.elapsed, high)

    def test_silent_failure_is_the_fatal_line_alone(self):
        with Responder(self.lab, [Reply(0.05, no_ia_pd)]):
            run = self.lab.run_pdscout(["-s", self.lab.client_if])
        self.assertEqual(run.returncode, 1)
        self.assertEqual(log_lines(run.stderr), ["no IAPD found"])


if __name__ == "__main__":
    lab.main()
