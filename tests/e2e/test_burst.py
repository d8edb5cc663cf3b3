"""A burst of datagrams just before the answer does not push the answer out of
the probe's socket. Anyone on the link can send such a flood. The socket's
receive buffer holds more than 1,000 datagrams, even of the largest size the
link carries, so the ADVERTISE behind them is still there to be read, however
slowly the probe gets through them. The test makes that worst case happen: the
probe is stopped (SIGSTOP) while the burst and the ADVERTISE arrive, and goes
on (SIGCONT) only once both are sent. With the kernel's default buffer (208
KiB: 256 small or 92 full-size datagrams), the ADVERTISE is dropped."""

import os
import signal

import lab
from probe_checks import log_lines
from responder import Reply, Responder, advertise, ia_pd, ia_prefix, option, reply

BURST = 1000
# The largest UDP payload a 1500-byte IPv6 link carries whole.
LINK_PAYLOAD = 1500 - 40 - 8

REPORT = "got a prefix = 2001:db8:1200:ab00::/56 (pttl=1h0m0s,vttl=2h0m0s)"


def offer(solicit):
    return advertise(solicit, [ia_pd(b"\x01\x00\x00\x00", 1800, 2880,
                                     [ia_prefix(3600, 7200, 56, "2001:db8:1200:ab00::")])])


def full_size_offer(solicit):
    # The same offer padded to the largest size with an option of a code no
    # one has defined, which the probe keeps undecoded: the kernel charges
    # it as much as each datagram of a full-size burst.
    short = offer(solicit)
    return short + option(65000, bytes(LINK_PAYLOAD - len(short) - 4))


def undecodable(solicit):
    # An ADVERTISE for the run's transaction whose first option runs past
    # the end of the datagram, padded to the largest size.
    head = bytes([2]) + solicit[1:4] + bytes.fromhex("0001 ffff")
    return head + bytes(LINK_PAYLOAD - len(head))


class Burst(lab.LabTestCase):

    def test_answer_behind_a_burst_is_reported(self):
        cases = [
            # REPLYs with the run's transaction ID: each is decoded, handed to
            # the waiting exchange and rejected there.
            ("REPLYs", reply, offer),
            # Full-size datagrams that do not decode, then a full-size answer:
            # the most buffer each.
            ("undecodable full-size datagrams", undecodable, full_size_offer),
        ]
        for name, burst, answer in cases:
            with self.subTest(burst=name):
                probe = {}

                def stop_then(build):
                    def payload(solicit):
                        os.kill(probe["pid"], signal.SIGSTOP)
                        return build(solicit)
                    return payload

                def go_on(solicit):
                    os.kill(probe["pid"], signal.SIGCONT)
                    return None  # nothing sent

                # Replies due at the same time leave in script order.
                script = [Reply(0.05, stop_then(burst), repeat=BURST), Reply(0.05, answer),
                          Reply(0.05, go_on)]
                with Responder(self.lab, script):
                    p = self.lab.popen(self.lab.client_ns,
                                       [lab.PDSCOUT, "-s", self.lab.client_if], text=True)
                    probe["pid"] = p.pid
                    try:
                        out, err = p.communicate(timeout=30)
                    finally:
                        if p.poll() is None:
                            p.kill()
                            p.wait()
                self.assertEqual(p.returncode, 0, err)
                self.assertEqual(log_lines(err), [REPORT])
                self.assertEqual(out, "")


if __name__ == "__main__":
    lab.main()
