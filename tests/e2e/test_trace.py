"""The message trace end to end: without -s, pdscout dumps the SOLICIT it sends
and the ADVERTISE it accepts, every option decoded and named. Against Kea, and
against the scripted responder with an ADVERTISE that carries an option of
every kind the trace knows, nested lists and relayed messages included.

The whole diagnostic stream is compared exactly; only what changes from run
to run is masked: the date and time of each log line, the transaction ID and,
inside DUID-LLTs, the hardware address and the DUID time."""

import ipaddress
import re
import struct

import lab
from kea import Kea
from probe_checks import CLIENT_DUID, masked, sent_solicit
from responder import Reply, Responder, advertise, ia_pd, ia_prefix, message, option
from tshark_check import CrossCheck

# ---- the responder's ADVERTISE ---------------------------------------------

def u16(v):
    return struct.pack("!H", v)


def u32(v):
    return struct.pack("!I", v)


def v6(text):
    return ipaddress.IPv6Address(text).packed


def v4(text):
    return ipaddress.IPv4Address(text).packed


def status_code(code, text):
    return option(13, u16(code) + text.encode())


def relay_forw(hop_count, link, peer, options):
    return bytes([12, hop_count]) + v6(link) + v6(peer) + b"".join(options)


SERVER_DUID_EN = u16(2) + u32(9) + b"lab"

EVERY_KIND = [
    option(7, b"\xff"),
    status_code(0, "all good"),
    option(6, u16(23) + u16(24) + u16(23)),
    option(23, v6("2001:db8::53") + v6("::ffff:192.0.2.53")),
    option(24, b"\x07example\x03com\x00\x03lab\xc0\x00"),
    option(39, b"\x01\x04host\x03lab\x00"),
    option(56, option(1, v6("2001:db8::123")) + option(3, b"\x03ntp\x03lab\x00")),
    option(32, u32(86400)),
    option(17, u32(9) + option(1, b"A") + option(200, b"")),
    option(16, u32(9) + u16(1) + b"a" + u16(2) + b"bc"),
    option(15, u16(3) + b"abc" + u16(0)),
    option(59, b"tftp://lab/boot"),
    option(60, u16(1) + b"a" + u16(1) + b"b"),
    option(61, u16(7) + u16(9)),
    option(62, b"\x01\x02\x01"),
    option(88, v6("2001:db8::44")),
    option(135, u16(547)),
    option(18, b"AB"),
    option(37, u32(9) + b"\x0a"),
    option(79, u16(1) + bytes.fromhex("02005e000001")),
    option(200, b"\x01\x02"),
    option(14, b""),
    option(3, b"\x00\x00\x00\x02" + u32(1800) + u32(2880)
           + option(5, v6("2001:db8::100") + u32(3600) + u32(7200) + status_code(0, "ok"))),
    option(4, b"\x00\x00\x00\x03"),
    option(97, option(98, bytes([24, 48, 16, 0x80]) + v4("192.0.2.0") + v6("2001:db8::"))
           + option(99, b"\x81\x05\x05\xdc")),
    option(9, relay_forw(1, "2001:db8::1", "fe80::1",
                         [option(18, b"AB"), option(9, message(1, b"\x01\x02\x03",
                                                               [option(8, u16(0))]))])),
    ia_pd(b"\x01\x00\x00\x00", 1800, 2880, [
        ia_prefix(3600, 7200, 56, "2001:db8:1200::"),
        ia_prefix(0, 0xffffffff, 56, "2001:db8:1300::", [status_code(0, "ok")]),
        status_code(0, "delegated"),
    ]),
]

RECEIVED_EVERY_KIND = """\
[dhcpv6] DATE TIME received message: Message{
  MessageType=ADVERTISE
  TransactionID=0xXXXXXX
  Options: [
    Client ID: %s
    Server ID: DUID-EN{EnterpriseNumber=9 EnterpriseIdentifier=lab}
    Preference: [255]
    Status Code: {Code=Success (0); Message=all good}
    Requested Options: DNS, Domain Search List
    DNS: [2001:db8::53 192.0.2.53]
    Domain Search List: [example.com lab.example.com]
    FQDN: {Flags=1 DomainName=[host.lab]}
    NTP: [Server Address: 2001:db8::123 Server FQDN: [ntp.lab]]
    Information Refresh Time: 24h0m0s
    Vendor Options: EnterpriseNumber=9 VendorOptions=[
      Client ID: [65]
      unknown (200)
    ]
    Vendor Class: {EnterpriseNumber=9 Data=[a, bc]}
    User Class: [abc, ]
    Boot File URL: tftp://lab/boot
    Boot File Parameters: [a b]
    Client Architecture: EFI x86-64, EFI BC
    Network Interface ID: First gen. PXE boot ROMs (Revision 2.1)
    DHCPv4-over-DHCPv6 Server: [2001:db8::44]
    Relay Source Port: 547
    Interface ID: [65 66]
    Remote ID: {EnterpriseNumber=9 RemoteID=0x0a}
    Client Link-Layer Address: Type=Ethernet LinkLayerAddress=02:00:5e:00:00:01
    unknown (200): [1 2]
    Rapid Commit
    IANA: IAID=0x00000002 T1=30m0s T2=48m0s Options=[
      IA IP Address: {IP=2001:db8::100 PreferredLifetime=1h0m0s ValidLifetime=2h0m0s Options=[
        Status Code: {Code=Success (0); Message=ok}
      ]}
    ]
    IATA: IAID=0x00000003 Options=[]
    4RD: Options=[
      4RD Mapping Rule: {Prefix4=192.0.2.0/24, Prefix6=2001:db8::/48, EA-Bits=16, WKPAuthorized=true}
      4RD Non-Mapping Rule: {HubAndSpoke=true, TrafficClass=5, DomainPMTU=1500}
    ]
    Relay Message:     RelayMessage{
      MessageType=RELAY-FORW
      HopCount=1
      LinkAddr=2001:db8::1
      PeerAddr=fe80::1
      Options: [
        Interface ID: [65 66]
        Relay Message: Message{
          MessageType=SOLICIT
          TransactionID=0x010203
          Options: [
            Elapsed Time: 0s
          ]
        }
      ]
}
    IAPD: IAID=0x01000000 T1=30m0s T2=48m0s Options=[
      IA Prefix: {PreferredLifetime=1h0m0s, ValidLifetime=2h0m0s, Prefix=2001:db8:1200::/56, Options={[]}}
      IA Prefix: {PreferredLifetime=0s, ValidLifetime=1193046h28m15s, Prefix=2001:db8:1300::/56, Options={[Status Code: {Code=Success (0); Message=ok}]}}
      Status Code: {Code=Success (0); Message=delegated}
    ]
  ]
}
""" % CLIENT_DUID


class TraceCase(lab.LabTestCase):
    def check_run(self, run, want, context=""):
        self.assertEqual(run.returncode, 0, run.stderr + context)
        self.assertEqual(run.stdout, "")
        self.assertEqual(masked(run.stderr), want, context)
        # What the masks hid: one transaction ID in both messages, and the
        # client's hardware address in its DUID.
        xids = re.findall(r"(?m)^  TransactionID=(0x[0-9a-f]{6})$", run.stderr)
        self.assertEqual(len(xids), 2)
        self.assertEqual(xids[0], xids[1])
        mac = ":".join("%02x" % b for b in self.lab.client_mac)
        self.assertIn("Client ID: DUID-LLT{HWType=Ethernet HWAddr=%s Time=" % mac, run.stderr)


class AgainstKea(TraceCase):
    def test_solicit_and_advertise_traced(self):
        cross = CrossCheck(self, self.lab)
        with Kea(self.lab.server_ns, self.lab.server_if, popen=self.lab.popen) as kea:
            run = cross.run([])
            kea_log = kea.log_text()
        want = ("DATE TIME Sending a DHCPv6-PD Solicit on interface pd-client\n"
                + sent_solicit() + """\
[dhcpv6] DATE TIME received message: Message{
  MessageType=ADVERTISE
  TransactionID=0xXXXXXX
  Options: [
    Client ID: %s
    Server ID: DUID-LLT{HWType=Ethernet HWAddr=MAC Time=TIME}
    DNS: [2001:db8::53]
    Domain Search List: [example.com]
    IAPD: IAID=0x01000000 T1=30m0s T2=48m0s Options=[
      IA Prefix: {PreferredLifetime=1h0m0s, ValidLifetime=2h0m0s, Prefix=2001:db8:1200::/56, Options={[]}}
    ]
  ]
}
DATE TIME got a prefix = 2001:db8:1200::/56 (pttl=1h0m0s,vttl=2h0m0s)
""" % CLIENT_DUID)
        self.check_run(run, want, kea_log)
        cross.verify()


class AgainstResponder(TraceCase):
    def test_every_option_kind_traced(self):
        def every_kind(solicit):
            return advertise(solicit, EVERY_KIND, server_duid=SERVER_DUID_EN)

        with Responder(self.lab, [Reply(0.1, every_kind)]):
            # An IPv4 hint: its IA Prefix holds 4 address bytes and a 16-byte
            # mask, so the length is counted over the last 32 mask bits.
            run = self.lab.run_pdscout(["-p", "10.0.0.0/8", self.lab.client_if])
        want = ("DATE TIME Sending a DHCPv6-PD Solicit on interface pd-client\n"
                + sent_solicit("10.0.0.0/0") + RECEIVED_EVERY_KIND
                + "DATE TIME got a prefix = 2001:db8:1200::/56 (pttl=1h0m0s,vttl=2h0m0s)\n"
                + "DATE TIME got a prefix = 2001:db8:1300::/56 (pttl=0s,vttl=1193046h28m15s)\n")
        self.check_run(run, want)


if __name__ == "__main__":
    lab.main()
