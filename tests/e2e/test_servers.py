"""pdscout against real DHCPv6 servers besides Kea: ISC dhcpd, dibbler and
WIDE dhcp6s, each in the lab's server namespace; Kea's handling of hints; and
a link with two servers, one that offers no prefix and answers first, and Kea.

Every run is captured and checked against tshark's decoding (tshark_check.py).
Each server is started once per test method and serves all of its cases.
What each server does with a hint is described beside its helper in lab/."""

import ipaddress
import os
import signal
import socket
import struct
import subprocess
import time
import unittest

import lab
import wide
from dhcpd import Dhcpd
from dibbler import Dibbler
from kea import Kea
from probe_checks import CLIENT_DUID, NO_ANSWER, log_lines, masked, sent_solicit
from responder import advertise, ia_pd, ia_prefix, message, option
from tshark_check import CrossCheck, pcap_records
from wide import Wide

PROGRESS = "DATE TIME Sending a DHCPv6-PD Solicit on interface pd-client\n"
SERVER_DUID = CLIENT_DUID  # both DUID-LLTs, masked alike


def received(options):
    """The trace of an ADVERTISE with the given option lines (masked)."""
    return ("[dhcpv6] DATE TIME received message: Message{\n"
            "  MessageType=ADVERTISE\n"
            "  TransactionID=0xXXXXXX\n"
            "  Options: [\n" + "".join("    %s\n" % line for line in options)
            + "  ]\n}\n")


def iapd(t1, t2, *lines):
    return (["IAPD: IAID=0x01000000 T1=%s T2=%s Options=[" % (t1, t2)]
            + ["  " + line for line in lines] + ["]"])


def prefix_line(prefix):
    return ("IA Prefix: {PreferredLifetime=1h0m0s, ValidLifetime=2h0m0s, "
            "Prefix=%s, Options={[]}}" % prefix)


def report(prefix):
    return "got a prefix = %s (pttl=1h0m0s,vttl=2h0m0s)" % prefix


DNS_AND_DOMAIN = ["DNS: [2001:db8::53]", "Domain Search List: [example.com]"]


class ServerCase(lab.LabTestCase):
    def setUp(self):
        super().setUp()
        self.cross = CrossCheck(self, self.lab)
        self.servers = []

    def serve(self, server):
        """Starts a server for the rest of the test (or until stop())."""
        server.__enter__()
        self.addCleanup(server.stop)
        self.servers.append(server)
        return server

    def logs(self):
        return "\n".join(s.log_text() for s in self.servers)

    def probe(self, *args, **kw):
        run = self.cross.run(args, **kw)
        self.assertEqual(run.stdout, "")
        return run

    def check_trace(self, run, status, want):
        """The whole diagnostic stream, masked; the client's DUID the same in
        both messages."""
        self.assertEqual(run.returncode, status, run.stderr + self.logs())
        self.assertEqual(masked(run.stderr), want, self.logs())
        duids = [line for line in run.stderr.splitlines() if "Client ID:" in line]
        self.assertEqual(len(set(duids)), 1, duids)

    def check_lines(self, run, status, lines):
        """The log lines of a run with -s, or the last ones of a run with its
        trace."""
        self.assertEqual(run.returncode, status, run.stderr + self.logs())
        self.assertEqual(log_lines(run.stderr)[-len(lines):], lines, run.stderr)
        if "-s" in run.args:
            self.assertEqual(len(log_lines(run.stderr)), len(lines), run.stderr)

    def check_hints(self, cases):
        """(-p value, the report line's prefix) pairs, each run with its trace."""
        for hint, prefix in cases:
            with self.subTest(hint=hint):
                run = self.probe("-p", hint)
                self.assertIn(sent_solicit(hint), masked(run.stderr))
                self.check_lines(run, 0, [report(prefix)])


class AgainstDhcpd(ServerCase):
    def test_prefer_mode(self):
        self.serve(Dhcpd(self.lab.server_ns, self.lab.server_if, popen=self.lab.popen,
                         parent=self.lab.tmpdir))
        # The IA_PD first, T1 and T2 of 0.
        run = self.probe()
        self.check_trace(run, 0, PROGRESS + sent_solicit() + received(
            iapd("0s", "0s", prefix_line("2001:db8:3400::/56"))
            + ["Client ID: " + CLIENT_DUID, "Server ID: " + SERVER_DUID] + DNS_AND_DOMAIN)
            + "DATE TIME " + report("2001:db8:3400::/56") + "\n")
        self.check_lines(self.probe("-s"), 0, [report("2001:db8:3400::/56")])
        # A length it has a pool for gets that pool; any other length, and
        # no length, the /56; a pool's prefix itself.
        self.check_hints([("::/60", "2001:db8:3500::/60"),
                          ("::/48", "2001:db8:3400::/56"),
                          ("::/0", "2001:db8:3400::/56"),
                          ("2001:db8:3500::/60", "2001:db8:3500::/60")])
        # A hint with bits set past its length gets no answer: to the probe
        # the same as no server at all.
        run = self.probe("-p", "2001:db8:3400::1/56")
        self.assertGreaterEqual(run.elapsed, 2.0)
        self.check_trace(run, 1, PROGRESS + sent_solicit("2001:db8:3400::1/56")
                         + "DATE TIME " + NO_ANSWER + "\n")
        self.cross.verify()

    def test_exact_mode(self):
        self.serve(Dhcpd(self.lab.server_ns, self.lab.server_if, popen=self.lab.popen,
                         parent=self.lab.tmpdir, mode="exact"))
        # No /64 pool: the IA_PD holds only a NoPrefixAvail, whose message
        # the trace shows.
        run = self.probe()
        self.check_trace(run, 1, PROGRESS + sent_solicit() + received(
            iapd("0s", "0s", "Status Code: {Code=NoPrefixAvail (6); "
                             "Message=No prefixes available for this interface.}")
            + ["Client ID: " + CLIENT_DUID, "Server ID: " + SERVER_DUID] + DNS_AND_DOMAIN)
            + "DATE TIME no prefix found\n")
        self.check_lines(self.probe("-s"), 1, ["no prefix found"])
        self.check_hints([("::/60", "2001:db8:3500::/60"), ("::/0", "2001:db8:3400::/56")])
        self.cross.verify()


class AgainstDibbler(ServerCase):
    def test_dibbler(self):
        self.serve(Dibbler(self.lab.server_ns, self.lab.server_if, popen=self.lab.popen,
                           parent=self.lab.tmpdir))
        # dibbler picks a /56 of its pool for each client DUID; the report
        # ignores the Success status beside the IA Prefix.
        run = self.probe()
        prefix = log_lines(run.stderr)[-1].removeprefix("got a prefix = ").split()[0]
        self.assertIn(ipaddress.ip_network(prefix), self.pool56(), run.stderr)
        self.check_trace(run, 0, PROGRESS + sent_solicit() + received(
            iapd("30m0s", "48m0s", prefix_line(prefix),
                 "Status Code: {Code=Success (0); Message=Assigned 1 prefix(es).}")
            + ["Server ID: " + SERVER_DUID, "Client ID: " + CLIENT_DUID, "Preference: [0]"]
            + DNS_AND_DOMAIN) + "DATE TIME " + report(prefix) + "\n")

        run = self.probe("-s")
        self.assertEqual(run.returncode, 0, run.stderr + self.logs())
        [line] = log_lines(run.stderr)
        self.assertIn(ipaddress.ip_network(line.split()[4]), self.pool56(), line)
        self.assertEqual(line, report(line.split()[4]))

        # A length alone is ignored: a /56 all the same.
        run = self.probe("-p", "::/60")
        self.assertEqual(run.returncode, 0, run.stderr + self.logs())
        got = log_lines(run.stderr)[-1].split()[4]
        self.assertIn(ipaddress.ip_network(got), self.pool56(), run.stderr)
        # A prefix inside a pool is offered, bits past its length cleared.
        self.check_hints([("2001:db8:5700:ab0::/60", "2001:db8:5700:ab0::/60"),
                          ("2001:db8:5600:ab00::1/56", "2001:db8:5600:ab00::/56")])
        self.cross.verify()

    @staticmethod
    def pool56():
        return list(ipaddress.ip_network("2001:db8:5600::/48").subnets(new_prefix=56))


class AgainstWide(ServerCase):
    def test_known_client(self):
        self.serve(Wide(self.lab.server_ns, self.lab.server_if, popen=self.lab.popen,
                        parent=self.lab.tmpdir,
                        client_duids=wide.client_duids(self.lab.client_mac)))
        run = self.probe()
        self.check_trace(run, 0, PROGRESS + sent_solicit() + received(
            ["Client ID: " + CLIENT_DUID, "Server ID: " + SERVER_DUID] + DNS_AND_DOMAIN
            + iapd("30m0s", "48m0s", prefix_line("2001:db8:7800::/56")))
            + "DATE TIME " + report("2001:db8:7800::/56") + "\n")
        self.check_lines(self.probe("-s"), 0, [report("2001:db8:7800::/56")])
        # The host entry's prefix, whatever the hint.
        self.check_hints([("::/60", "2001:db8:7800::/56"),
                          ("2001:db8:9900::/48", "2001:db8:7800::/56")])
        self.cross.verify()

    def test_unknown_client(self):
        self.serve(Wide(self.lab.server_ns, self.lab.server_if, popen=self.lab.popen,
                        parent=self.lab.tmpdir))
        run = self.probe()
        self.check_trace(run, 1, PROGRESS + sent_solicit() + received(
            ["Client ID: " + CLIENT_DUID, "Server ID: " + SERVER_DUID,
             "Status Code: {Code=NoPrefixAvail (6); Message=}"] + DNS_AND_DOMAIN)
            + "DATE TIME no IAPD found\n")
        self.cross.verify()


class KeaHints(ServerCase):
    def test_length_alone_ignored_prefix_honoured(self):
        self.serve(Kea(self.lab.server_ns, self.lab.server_if, popen=self.lab.popen))
        # Kea also has a /60 pool, but a length alone leaves it to the /56
        # pool, whose offers move on one /56 per SOLICIT.
        self.check_hints([("::/60", "2001:db8:1200::/56"),
                          ("::/0", "2001:db8:1200:100::/56"),
                          ("2001:db8:1300:ab0::/60", "2001:db8:1300:ab0::/60"),
                          ("2001:db8:1200:ab00::1/56", "2001:db8:1200:ab00::/56")])
        self.cross.verify()


# ---- two servers on one link -----------------------------------------------

ETH_P_IPV6 = 0x86DD


def _advertise_from(frame, source):
    """Whether an Ethernet frame holds a DHCPv6 ADVERTISE sent from the IPv6
    address source (16 bytes) to the client port. (WIDE dhcp6s sends from a
    port of its own choosing, not from 547.)"""
    return (len(frame) > 62 and frame[12:14] == b"\x86\xdd" and frame[20] == 17
            and frame[22:38] == source
            and struct.unpack("!H", frame[56:58])[0] == 546 and frame[62] == 2)


class TwoServers(ServerCase):
    LAB_SERVERS = 2

    def kea_after(self, kea, first_ll):
        """A runner that starts pdscout while Kea is stopped (SIGSTOP) and
        lets Kea go on only once an ADVERTISE from first_ll has reached the
        client's veth: the SOLICIT waits in Kea's socket meanwhile, so Kea's
        answer always comes second."""
        source = ipaddress.IPv6Address(first_ll).packed

        def run(argv):
            sniffer = self.lab.socket_in(self.lab.client_ns, socket.AF_PACKET, socket.SOCK_RAW,
                                         socket.htons(ETH_P_IPV6))
            sniffer.bind((self.lab.client_if, 0))
            sniffer.settimeout(0.1)
            os.kill(kea.proc.pid, signal.SIGSTOP)
            try:
                proc = self.lab.popen(self.lab.client_ns, [lab.PDSCOUT] + argv, text=True)
                deadline = time.monotonic() + 5.0
                while not self._heard(sniffer, source) and time.monotonic() < deadline:
                    pass
                heard = time.monotonic() < deadline
            finally:
                os.kill(kea.proc.pid, signal.SIGCONT)
                sniffer.close()
            out, err = proc.communicate(timeout=30)
            self.assertTrue(heard, "no ADVERTISE from the first server\n" + err + self.logs())
            return subprocess.CompletedProcess(argv, proc.returncode, out, err)

        return run

    @staticmethod
    def _heard(sniffer, source):
        try:
            return _advertise_from(sniffer.recv(2048), source)
        except socket.timeout:
            return False

    def test_prefix_less_answer_first_then_kea(self):
        kea = self.serve(Kea(self.lab.server_ns, self.lab.server_if, popen=self.lab.popen))
        second = (self.lab.server2_ns, self.lab.server2_if)
        cases = [
            # WIDE knows no client: a top-level NoPrefixAvail, no IA_PD.
            ("WIDE", lambda: Wide(*second, popen=self.lab.popen, parent=self.lab.tmpdir),
             ["Client ID: " + CLIENT_DUID, "Server ID: " + SERVER_DUID,
              "Status Code: {Code=NoPrefixAvail (6); Message=}"] + DNS_AND_DOMAIN),
            # dhcpd in exact mode has no /64: an IA_PD with a NoPrefixAvail.
            ("dhcpd", lambda: Dhcpd(*second, popen=self.lab.popen, parent=self.lab.tmpdir,
                                    mode="exact"),
             iapd("0s", "0s", "Status Code: {Code=NoPrefixAvail (6); "
                              "Message=No prefixes available for this interface.}")
             + ["Client ID: " + CLIENT_DUID, "Server ID: " + SERVER_DUID] + DNS_AND_DOMAIN),
        ]
        for name, make, first_options in cases:
            with self.subTest(first=name):
                first = self.serve(make())
                run = self.probe(runner=self.kea_after(kea, self.lab.server2_ll))
                first.stop()
                self.assertEqual(run.returncode, 0, run.stderr + self.logs())
                # Both ADVERTISEs traced, the prefix-less one first; Kea's
                # prefix reported.
                prefix = log_lines(run.stderr)[-1].removeprefix("got a prefix = ").split()[0]
                self.assertTrue(ipaddress.ip_network(prefix).subnet_of(
                    ipaddress.ip_network("2001:db8:1200::/40")), run.stderr)
                self.check_trace(run, 0, PROGRESS + sent_solicit() + received(first_options)
                                 + received(["Client ID: " + CLIENT_DUID,
                                             "Server ID: " + SERVER_DUID] + DNS_AND_DOMAIN
                                            + iapd("30m0s", "48m0s", prefix_line(prefix)))
                                 + "DATE TIME " + report(prefix) + "\n")
                self.assertEqual(run.stderr.count("got a prefix"), 1)
        self.cross.verify()


# ---- the cross-check itself ------------------------------------------------

class CrossCheckCatches(unittest.TestCase):
    """The tshark cross-check fails on a disagreement and on bytes tshark
    did not decode, with a made-up exchange."""

    MAC = bytes.fromhex("020000000001")
    XID = b"\xab\xcd\xef"
    TRACE = """\
[dhcpv6] 2026/01/01 00:00:00 sent message: Message{
  MessageType=SOLICIT
  TransactionID=0xabcdef
  Options: [
    Client ID: DUID-LLT{HWType=Ethernet HWAddr=02:00:00:00:00:01 Time=7}
    Requested Options: DNS, Domain Search List
    Elapsed Time: 0s
    IAPD: IAID=0x01000000 T1=0s T2=0s Options=[
      IA Prefix: {PreferredLifetime=0s, ValidLifetime=0s, Prefix=::/64, Options={[]}}
    ]
  ]
}
[dhcpv6] 2026/01/01 00:00:00 received message: Message{
  MessageType=ADVERTISE
  TransactionID=0xabcdef
  Options: [
    Client ID: DUID-LLT{HWType=Ethernet HWAddr=02:00:00:00:00:01 Time=7}
    Server ID: DUID-LL{HWType=Ethernet HWAddr=02:00:5e:00:00:01}
    Domain Search List: [example.com]
    IAPD: IAID=0x01000000 T1=30m0s T2=48m0s Options=[
      IA Prefix: {PreferredLifetime=1h0m0s, ValidLifetime=2h0m0s, Prefix=2001:db8:1200::/56, Options={[]}}
    ]
  ]
}
2026/01/01 00:00:00 got a prefix = 2001:db8:1200::/56 (pttl=1h0m0s,vttl=2h0m0s)
"""

    def setUp(self):
        # tshark only: no lab.
        self.folder = os.path.join(os.environ.get("TMPDIR", "/tmp"),
                                   "pdscout-cross-%d" % os.getpid())
        os.makedirs(self.folder, exist_ok=True)
        self.addCleanup(subprocess.run, ["rm", "-rf", self.folder])

    def messages(self, ia_pd_length=41):
        client = option(1, bytes.fromhex("00010001 00000007") + self.MAC)
        solicit = message(1, self.XID, [
            client, option(6, bytes.fromhex("00170018")), option(8, b"\0\0"),
            struct.pack("!HH", 25, ia_pd_length) + bytes.fromhex("01000000") + bytes(8)
            + ia_prefix(0, 0, 64, "::")])
        offer = advertise(solicit, [option(24, b"\x07example\x03com\x00"),
                                    ia_pd(b"\x01\0\0\0", 1800, 2880,
                                          [ia_prefix(3600, 7200, 56, "2001:db8:1200::")])])
        return [(self.MAC, "fe80::1", "ff02::1:2", 546, 547, solicit),
                (bytes.fromhex("02005e000001"), "fe80::2", "fe80::1", 547, 546, offer)]

    @staticmethod
    def frame(mac, src, dst, sport, dport, payload):
        s, d = ipaddress.IPv6Address(src).packed, ipaddress.IPv6Address(dst).packed
        length = 8 + len(payload)
        pseudo = s + d + struct.pack("!I3xB", length, 17)
        udp = struct.pack("!HHHH", sport, dport, length, 0) + payload
        data = pseudo + udp + (b"\0" if len(udp) % 2 else b"")
        total = sum(struct.unpack("!%dH" % (len(data) // 2), data))
        while total >> 16:
            total = (total & 0xFFFF) + (total >> 16)
        udp = udp[:6] + struct.pack("!H", (~total & 0xFFFF) or 0xFFFF) + udp[8:]
        ip6 = struct.pack("!IHBB", 6 << 28, length, 17, 255) + s + d
        return b"\x33\x33\x00\x01\x00\x02" + mac + b"\x86\xdd" + ip6 + udp

    def problems(self, trace, messages):
        header = struct.pack("<IHHiIII", 0xA1B2C3D4, 2, 4, 0, 0, 262144, 1)
        records = [struct.pack("<IIII", 1, i, len(f), len(f)) + f
                   for i, f in enumerate(self.frame(*m) for m in messages)]
        self.assertEqual(len(pcap_records(header + b"".join(records))[1]), len(records))
        cross = CrossCheck(self, folder=self.folder)
        cross.add("made up", subprocess.CompletedProcess([], 0, "", trace), header, records)
        return cross.check()

    def test_catches(self):
        compared, problems = self.problems(self.TRACE, self.messages())
        self.assertEqual(problems, [])
        self.assertGreater(compared, 25)
        cases = [
            ("a lifetime", self.TRACE.replace("PreferredLifetime=1h0m0s", "PreferredLifetime=1h"),
             self.messages(), "preferred lifetime"),
            ("a domain", self.TRACE.replace("[example.com]", "[example.org]"),
             self.messages(), "Domain Search List"),
            ("the report", self.TRACE.replace("vttl=2h0m0s", "vttl=2h0m1s"),
             self.messages(), "report vttl"),
            ("an option overrunning the SOLICIT", self.TRACE, self.messages(45),
             "in no field of tshark's tree"),
            ("an ADVERTISE not captured", self.TRACE, self.messages()[:1],
             "1 ADVERTISEs traced, 0 captured"),
        ]
        for name, trace, messages, want in cases:
            with self.subTest(name):
                _, problems = self.problems(trace, messages)
                self.assertTrue(any(want in p for p in problems), problems)


if __name__ == "__main__":
    lab.main()
