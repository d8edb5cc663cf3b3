"""Domain name options and the Encapsulated DHCPv4 Message end to end: a
scripted ADVERTISE carrying them is traced exactly, and replies whose domain
names or DHCPv4 message do not decode are dropped whole."""

import ipaddress
import re
import struct

import lab
from responder import Reply, Responder, advertise, ia_pd, ia_prefix, option

OPTION_DOMAIN_LIST, OPTION_FQDN, OPTION_NTP_SERVER, OPTION_DHCPV4_MSG = 24, 39, 56, 87
NTP_SUBOPTION_SRV_ADDR, NTP_SUBOPTION_MC_ADDR, NTP_SUBOPTION_SRV_FQDN = 1, 2, 3

MAGIC_COOKIE = bytes([99, 130, 83, 99])


def labels(*names):
    """Names in uncompressed label form, each ending in a zero byte."""
    out = b""
    for name in names:
        for label in name.split("."):
            out += bytes([len(label)]) + label.encode()
        out += b"\0"
    return out


# example.com at offset 0, then lab. followed by a pointer to offset 0.
SEARCH_LIST = labels("example.com") + bytes([3]) + b"lab" + bytes([0xC0, 0x00])


def v4(text):
    return ipaddress.IPv4Address(text).packed


def dhcp4_message(options_area, op=2, xid=b"\0\0\0\1", flags=0, yiaddr="0.0.0.0",
                  siaddr="0.0.0.0", chaddr=b"", sname=b"", file=b""):
    """An RFC 2131 message: fixed fields (hardware type 1), the magic cookie,
    and the options area as given."""
    return struct.pack("!BBBB4sHH4s4s4s4s16s64s128s", op, 1, len(chaddr), 0, xid, 0, flags,
                       v4("0.0.0.0"), v4(yiaddr), v4(siaddr), v4("0.0.0.0"), chaddr, sname,
                       file) + MAGIC_COOKIE + options_area


def dhcp4_option(code, data):
    return bytes([code, len(data)]) + data


# A DHCPACK whose options stand on the wire out of code order.
ACK_OPTIONS = b"".join([
    dhcp4_option(53, b"\x05"),
    dhcp4_option(54, v4("192.0.2.1")),
    dhcp4_option(51, struct.pack("!I", 3600)),
    dhcp4_option(1, bytes.fromhex("ffffff00")),
    dhcp4_option(3, v4("192.0.2.1")),
    dhcp4_option(6, v4("192.0.2.53") + v4("192.0.2.54")),
    dhcp4_option(55, bytes([3, 1, 6])),
    dhcp4_option(119, SEARCH_LIST),
    dhcp4_option(121, bytes([24, 192, 0, 2]) + v4("192.0.2.1")),
    dhcp4_option(82, dhcp4_option(1, b"eth0")),
])
ACK = dhcp4_message(ACK_OPTIONS + b"\xff", xid=bytes.fromhex("3903f326"), flags=0x8000,
                    yiaddr="192.0.2.10", siaddr="192.0.2.1", chaddr=bytes.fromhex("020000000002"),
                    sname=b"srv1", file=b"pxelinux.0")

# A DHCPOFFER with a 300-byte host name sent as two occurrences of option 12
# (RFC 3396), Pad bytes between and after. It rides inside the IA_PD, which the
# report encodes again and decodes afresh.
HOST_NAME = b"h" * 300
OFFER = dhcp4_message(dhcp4_option(12, HOST_NAME[:200]) + b"\0" + dhcp4_option(53, b"\x02") +
                      dhcp4_option(12, HOST_NAME[200:]) + b"\xff\0\0")

NTP = b"".join([
    option(NTP_SUBOPTION_SRV_ADDR, ipaddress.IPv6Address("2001:db8::123").packed),
    option(NTP_SUBOPTION_MC_ADDR, ipaddress.IPv6Address("ff05::101").packed),
    option(NTP_SUBOPTION_SRV_FQDN, labels("ntp.example.com")),
])


def offer_options(dhcp4=ACK, search_list=SEARCH_LIST):
    return [
        option(OPTION_DOMAIN_LIST, search_list),
        option(OPTION_FQDN, b"\x01" + labels("host1.example.com")),
        option(OPTION_NTP_SERVER, NTP),
        option(OPTION_DHCPV4_MSG, dhcp4),
        ia_pd(b"\x01\0\0\0", 1800, 2880, [ia_prefix(3600, 7200, 56, "2001:db8:1200::"),
                                          option(OPTION_DHCPV4_MSG, OFFER)]),
    ]


def summary(indent, title_and_fields, options):
    """The DHCPv4 summary as a long form at `indent` lays it out."""
    pad = " " * indent
    lines = ["Encapsulated DHCPv4 Message: {" + title_and_fields[0]]
    lines += [pad + "  " + f for f in title_and_fields[1:]]
    lines += [pad + "    " + o if o else "" for o in options]
    lines.append(pad + "}")
    return lines


def solicit_lines(mac):
    return [
        "[dhcpv6] DATE TIME sent message: Message{",
        "  MessageType=SOLICIT",
        "  TransactionID=XID",
        "  Options: [",
        "    Client ID: DUID-LLT{HWType=Ethernet HWAddr=%s Time=T}" % mac,
        "    Requested Options: DNS, Domain Search List",
        "    Elapsed Time: 0s",
        "    IAPD: IAID=0x01000000 T1=0s T2=0s Options=[",
        "      IA Prefix: {PreferredLifetime=0s, ValidLifetime=0s, Prefix=::/64, Options={[]}}",
        "    ]",
        "  ]",
        "}",
    ]


def advertise_lines(mac):
    ack = summary(4, [
        "DHCPv4 Message",
        "opcode: BootReply",
        "hwtype: Ethernet",
        "hopcount: 0",
        "transaction ID: 0x3903f326",
        "num seconds: 0",
        "flags: Broadcast (0x8000)",
        "client IP: 0.0.0.0",
        "your IP: 192.0.2.10",
        "server IP: 192.0.2.1",
        "gateway IP: 0.0.0.0",
        "client MAC: 02:00:00:00:00:02",
        "server hostname: srv1",
        "bootfile name: pxelinux.0",
        "options:",
    ], [
        "Subnet Mask: ffffff00",
        "Router: 192.0.2.1",
        "Domain Name Server: 192.0.2.53, 192.0.2.54",
        "IP Addresses Lease Time: 1h0m0s",
        "DHCP Message Type: ACK",
        "Server Identifier: 192.0.2.1",
        "Parameter Request List: Subnet Mask, Router, Domain Name Server",
        "Relay Agent Information: ",
        "    Agent Circuit ID Sub-option: eth0 ([101 116 104 48])",
        "",
        "DNS Domain Search List: [example.com lab.example.com]",
        "Classless Static Route: route to 192.0.2.0/24 via 192.0.2.1",
    ])
    offer = summary(6, [
        "DHCPv4 Message",
        "opcode: BootReply",
        "hwtype: Ethernet",
        "hopcount: 0",
        "transaction ID: 0x00000001",
        "num seconds: 0",
        "flags: Unicast (0x00)",
        "client IP: 0.0.0.0",
        "your IP: 0.0.0.0",
        "server IP: 0.0.0.0",
        "gateway IP: 0.0.0.0",
        "client MAC: ",
        "server hostname: ",
        "bootfile name: ",
        "options:",
    ], [
        "Host Name: " + HOST_NAME.decode(),
        "DHCP Message Type: OFFER",
    ])
    return [
        "[dhcpv6] DATE TIME received message: Message{",
        "  MessageType=ADVERTISE",
        "  TransactionID=XID",
        "  Options: [",
        "    Client ID: DUID-LLT{HWType=Ethernet HWAddr=%s Time=T}" % mac,
        "    Server ID: DUID-LL{HWType=Ethernet HWAddr=02:00:5e:00:00:01}",
        "    Domain Search List: [example.com lab.example.com]",
        "    FQDN: {Flags=1 DomainName=[host1.example.com]}",
        "    NTP: [Server Address: 2001:db8::123 Multicast Address: ff05::101 "
        "Server FQDN: [ntp.example.com]]",
        "    " + ack[0],
    ] + ack[1:] + [
        "    IAPD: IAID=0x01000000 T1=30m0s T2=48m0s Options=[",
        "      IA Prefix: {PreferredLifetime=1h0m0s, ValidLifetime=2h0m0s, "
        "Prefix=2001:db8:1200::/56, Options={[]}}",
        "      " + offer[0],
    ] + offer[1:] + [
        "    ]",
        "  ]",
        "}",
    ]


STAMP = re.compile(r"\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2}")


def masked(text, mac):
    """The trace with only what changes from run to run replaced."""
    text = STAMP.sub("DATE TIME", text)
    text = re.sub(r"TransactionID=0x[0-9a-f]{6}", "TransactionID=XID", text)
    text = re.sub(r"(DUID-LLT\{HWType=Ethernet HWAddr=[0-9a-f:]* )Time=\d+\}", r"\1Time=T}", text)
    return text.replace(mac, "MAC")


class DomainAndDhcp4Trace(lab.LabTestCase):
    def test_advertise_traced_exactly(self):
        # Two replies that must be dropped whole come first: one whose
        # DHCPv4 message lacks its End option, one whose search list loops.
        def broken_dhcp4(solicit):
            return advertise(solicit, offer_options(dhcp4=ACK[:-1]))

        def broken_search_list(solicit):
            return advertise(solicit, offer_options(search_list=bytes([0xC0, 0x00])))

        def good(solicit):
            return advertise(solicit, offer_options())

        script = [Reply(0.05, broken_dhcp4), Reply(0.1, broken_search_list), Reply(0.4, good)]
        with Responder(self.lab, script) as server:
            run = self.lab.run_pdscout([self.lab.client_if])
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(run.stdout, "")
        self.assertEqual(len(server.solicits), 1)

        mac = self.lab.client_mac.hex(":")
        want = (["DATE TIME Sending a DHCPv6-PD Solicit on interface pd-client"] +
                solicit_lines("MAC") + advertise_lines("MAC") +
                ["DATE TIME got a prefix = 2001:db8:1200::/56 (pttl=1h0m0s,vttl=2h0m0s)"])
        self.maxDiff = None
        self.assertEqual(masked(run.stderr, mac).split("\n"), want + [""])


if __name__ == "__main__":
    lab.main()
