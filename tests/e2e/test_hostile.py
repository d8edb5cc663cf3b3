"""A hostile link and a hostile caller: datagrams longer than the probe reads,
output pipes whose reader has gone, and a stream of rejected answers that
would hold the wait open for good."""

import os
import subprocess
import time

import lab
from probe_checks import (NO_ANSWER, OFFER_4200, OPTION_LIST, READ_SIZE, cut_bad_offer, filler,
                          log_lines, offer_4200)
from responder import Reply, Responder, advertise, ia_pd, ia_prefix, option, reply

IAID = b"\x01\x00\x00\x00"


def offer_at_end(size):
    """A well-formed ADVERTISE of `size` bytes that ends with an IA_PD
    offering 2001:db8:1200:4200::/56, the space before it filled."""
    def build(solicit):
        tail = ia_pd(IAID, 1800, 2880, [ia_prefix(3600, 7200, 56, "2001:db8:1200:4200::")])
        head = advertise(solicit)
        return advertise(solicit, [filler(size - len(head) - len(tail)), tail])
    return build


def no_prefix(solicit):
    return advertise(solicit, [ia_pd(IAID, 0, 0, [option(13, b"\x00\x06none")])])


class LongDatagrams(lab.LabTestCase):

    def test_longer_than_the_read_is_dropped_whole(self):
        cases = [
            # name, script, exit status, last log line, "received message" count
            ("1501 bytes, whole options up to byte 1500, then a valid offer",
             [Reply(0.05, cut_bad_offer), Reply(0.15, offer_4200)], 0, OFFER_4200, 1),
            ("1545 bytes, the IA_PD after byte 1500",
             [Reply(0.05, offer_at_end(1545))], 1, NO_ANSWER, 0),
            ("exactly 1500 bytes, the IA_PD at the end",
             [Reply(0.05, offer_at_end(READ_SIZE))], 0, OFFER_4200, 1),
        ]
        for name, script, status, last, received in cases:
            with self.subTest(name):
                with Responder(self.lab, script) as server:
                    run = self.lab.run_pdscout([self.lab.client_if])
                self.assertEqual(run.returncode, status, run.stderr)
                self.assertEqual(len(server.solicits), 1)
                self.assertEqual(log_lines(run.stderr)[-1], last)
                self.assertEqual(run.stderr.count("received message: "), received)
                self.assertNotIn("2001:db8:bad::", run.stderr)


class ClosedPipes(lab.LabTestCase):

    def run_with_closed(self, stream, args):
        """Runs pdscout in the client namespace with `stream` ("stdout" or
        "stderr") a pipe whose reader has already gone; returns the exit
        status and what reached the other stream."""
        read_end, write_end = os.pipe()
        os.close(read_end)
        other = "stderr" if stream == "stdout" else "stdout"
        try:
            run = subprocess.run(["ip", "netns", "exec", self.lab.client_ns, lab.PDSCOUT] + args,
                                 stdin=subprocess.DEVNULL, timeout=30,
                                 **{stream: write_end, other: subprocess.PIPE})
        finally:
            os.close(write_end)
        return run.returncode, getattr(run, other).decode()

    def test_closed_diagnostic_stream(self):
        # The first line (the progress line, or the report line with -s)
        # already finds no reader: the SOLICIT still goes out and the run
        # ends with the status it earns.
        cases = [
            ([self.lab.client_if], Reply(0.05, offer_4200), 0),
            (["-s", self.lab.client_if], Reply(0.05, offer_4200), 0),
            ([self.lab.client_if], Reply(0.05, no_prefix), 1),
        ]
        for args, answer, status in cases:
            with self.subTest(args=args, status=status):
                with Responder(self.lab, [answer]) as server:
                    returncode, _ = self.run_with_closed("stderr", args)
                self.assertEqual(returncode, status)
                self.assertEqual(len(server.solicits), 1)

    def test_closed_standard_output(self):
        for args in ([], ["-v"]):
            with self.subTest(args=args):
                returncode, stderr = self.run_with_closed("stdout", args)
                self.assertEqual(returncode, 0)
                # Usage goes on to the option list on the diagnostic stream.
                self.assertEqual(stderr, OPTION_LIST if not args else "")


class BoundedWait(lab.LabTestCase):
    # Every REPLY with the transaction ID restarts the 2-second wait; the
    # restarts end 10 s after the SOLICIT left, whatever still comes.

    def test_rejected_answers_stretch_the_wait_up_to_ten_seconds(self):
        cases = [
            # name, script, exit status, last log line, elapsed bounds (s)
            ("REPLYs every 1.5 s until 9 s, then the ADVERTISE still counts",
             [Reply(1.5 * k, reply) for k in range(1, 6)] + [Reply(9.0, offer_4200)],
             0, OFFER_4200, (8.8, 11.0)),
            # Without the bound the REPLY at 9 s would keep the wait open
            # until 11 s, past the ADVERTISE at 10.5 s.
            ("REPLYs every 1.5 s for 15 s",
             [Reply(1.5 * k, reply) for k in range(1, 11)] + [Reply(10.5, offer_4200)],
             1, NO_ANSWER, (9.5, 11.0)),
        ]
        for name, script, status, last, (low, high) in cases:
            with self.subTest(name):
                with Responder(self.lab, script):
                    run = self.lab.run_pdscout(["-s", self.lab.client_if])
                self.assertEqual(run.returncode, status, run.stderr)
                self.assertEqual(log_lines(run.stderr), [last])
                self.assertGreaterEqual(run.elapsed, low)
                self.assertLessEqual(run.elapsed, high)


if __name__ == "__main__":
    lab.main()
