#!/usr/bin/python3
"""Records the capture fixtures of pdscout-decode's tests (tests/decode/fixtures).

Run as root from the repository's top folder, when the fixtures need making
again (they are committed; the tests never record):

    PYTHONPATH=lab /usr/bin/python3 tests/decode/record_fixtures.py

Recorded in the lab (two namespaces, a veth pair, see lab/lab.py):
  kea_exchange.pcap   Ethernet: dhclient -6 -P against Kea (SOLICIT, ADVERTISE,
                      REQUEST, REPLY), then dhclient -r (RELEASE, REPLY)
  kea_any.pcap        the same kind of run taken with tcpdump -i any (Linux
                      cooked capture v2)
  kea_exchange.pcapng kea_exchange.pcap rewritten as pcapng (editcap)
  dhcpd.pcap          dhclient -6 -P against ISC dhcpd
  two_servers.pcap    Kea and ISC dhcpd on one link, both answering
Made by a scripted sender (scapy), for what a two-namespace lab cannot
produce:
  relayed.pcap        a SOLICIT and its ADVERTISE two relay levels deep, in
                      802.1Q-tagged frames
  fragmented.pcap     a relayed REPLY larger than the link MTU, sent in IPv6
                      fragments (out of order), plus an overlapping set that
                      must be dropped
  malformed.pcap      a datagram whose option overruns the message, and a
                      datagram on port 547 that is no DHCPv6 at all
  truncated.pcap      kea_exchange.pcap cut inside its fourth frame
"""

import os
import shutil
import subprocess
import sys
import time

import lab
import kea

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "fixtures")


def tcpdump(l, ns, iface, path):
    p = l.popen(ns, ["tcpdump", "-U", "-n", "-i", iface, "-w", path,
                     "udp port 546 or udp port 547"],
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1.0)  # tcpdump has no ready signal; its socket opens within this
    return p


def stop(p):
    time.sleep(2.0)  # the last answer, and tcpdump writing it out
    p.terminate()
    p.wait(timeout=5)


def dhclient(l, *extra):
    # A lease file and pid file of its own; -sf true keeps it from configuring
    # the namespace; -1 tries once.
    lease = os.path.join(l.tmpdir, "dhclient6.leases")
    pid = os.path.join(l.tmpdir, "dhclient6.pid")
    argv = ["ip", "netns", "exec", l.client_ns, "dhclient", "-6", "-P", "-1", "-v",
            "-lf", lease, "-pf", pid, "-sf", "/bin/true"] + list(extra) + [l.client_if]
    subprocess.run(argv, check=True, timeout=60, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)


# dhcpd would take the same DUID-LLT as Kea from the shared interface; an
# enterprise-number DUID of its own tells the two apart.
DHCPD_CONF = """
server-duid EN 2495 "dhcpd-lab";
default-lease-time 7200;
preferred-lifetime 3600;
subnet6 2001:db8:1::/64 {
  prefix6 2001:db8:3400:: 2001:db8:34ff:: /56;
}
"""


def dhcpd(l):
    conf = os.path.join(l.tmpdir, "dhcpd6.conf")
    leases = os.path.join(l.tmpdir, "dhcpd6.leases")
    with open(conf, "w") as f:
        f.write(DHCPD_CONF)
    open(leases, "w").close()
    # dhcpd picks the subnet by an address of the interface.
    l.ip(l.server_ns, "addr", "add", "2001:db8:1::1/64", "dev", l.server_if, "nodad")
    p = l.popen(l.server_ns, ["dhcpd", "-6", "-f", "-cf", conf, "-lf", leases,
                              "-pf", os.path.join(l.tmpdir, "dhcpd6.pid"), l.server_if],
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1.5)
    return p


def record_lab():
    with lab.Lab() as l, kea.Kea(l.server_ns, l.server_if):
        eth = tcpdump(l, l.server_ns, l.server_if, os.path.join(l.tmpdir, "eth.pcap"))
        dhclient(l)
        dhclient(l, "-r")
        stop(eth)
        shutil.copy(os.path.join(l.tmpdir, "eth.pcap"), os.path.join(OUT, "kea_exchange.pcap"))
    with lab.Lab() as l, kea.Kea(l.server_ns, l.server_if):
        anyp = tcpdump(l, l.server_ns, "any", os.path.join(l.tmpdir, "any.pcap"))
        dhclient(l)
        stop(anyp)
        shutil.copy(os.path.join(l.tmpdir, "any.pcap"), os.path.join(OUT, "kea_any.pcap"))
    subprocess.run(["editcap", "-F", "pcapng", os.path.join(OUT, "kea_exchange.pcap"),
                    os.path.join(OUT, "kea_exchange.pcapng")], check=True)
    with lab.Lab() as l:
        d = dhcpd(l)
        cap = tcpdump(l, l.server_ns, l.server_if, os.path.join(l.tmpdir, "d.pcap"))
        dhclient(l)
        stop(cap)
        d.terminate()
        shutil.copy(os.path.join(l.tmpdir, "d.pcap"), os.path.join(OUT, "dhcpd.pcap"))
    with lab.Lab() as l, kea.Kea(l.server_ns, l.server_if):
        d = dhcpd(l)
        cap = tcpdump(l, l.server_ns, l.server_if, os.path.join(l.tmpdir, "two.pcap"))
        dhclient(l)
        stop(cap)
        d.terminate()
        shutil.copy(os.path.join(l.tmpdir, "two.pcap"), os.path.join(OUT, "two_servers.pcap"))


def record_scripted():
    from scapy.all import Ether, Dot1Q, IPv6, IPv6ExtHdrFragment, UDP, Raw, wrpcap
    from scapy.layers import dhcp6 as d6

    t0 = 1700000000.0
    client_mac, relay_mac, server_mac = "02:00:00:00:00:01", "02:00:00:00:00:0a", "02:00:00:00:00:02"
    cid = d6.DHCP6OptClientId(duid=d6.DUID_LL(lladdr=client_mac))
    sid = d6.DHCP6OptServerId(duid=d6.DUID_LL(lladdr=server_mac))

    def relay_forw(inner, hop, link, peer):
        return d6.DHCP6_RelayForward(hopcount=hop, linkaddr=link, peeraddr=peer) / \
            d6.DHCP6OptRelayMsg(message=inner)

    def relay_repl(inner, hop, link, peer):
        return d6.DHCP6_RelayReply(hopcount=hop, linkaddr=link, peeraddr=peer) / \
            d6.DHCP6OptRelayMsg(message=inner)

    # Two relay levels: the client's relay (hop 0) and an aggregation relay
    # (hop 1), both tagged VLAN 100 inside QinQ outer tag 200 for the last.
    solicit = d6.DHCP6_Solicit(trid=0x00a1b2) / cid / d6.DHCP6OptIA_PD(iaid=7) / \
        d6.DHCP6OptElapsedTime()
    level0 = relay_forw(solicit, 0, "2001:db8:100::1", "fe80::1")
    level1 = relay_forw(level0, 1, "::", "2001:db8:100::1")
    adv = d6.DHCP6_Advertise(trid=0x00a1b2) / cid / sid / d6.DHCP6OptIA_PD(
        iaid=7, T1=1800, T2=2880, iapdopt=[d6.DHCP6OptIAPrefix(
            preflft=3600, validlft=7200, plen=56, prefix="2001:db8:4400::")])
    r_level0 = relay_repl(adv, 0, "2001:db8:100::1", "fe80::1")
    r_level1 = relay_repl(r_level0, 1, "::", "2001:db8:100::1")
    f1 = Ether(src=relay_mac, dst=server_mac) / Dot1Q(vlan=100) / \
        IPv6(src="2001:db8:100::1", dst="2001:db8::547") / UDP(sport=547, dport=547) / level1
    f2 = Ether(src=server_mac, dst=relay_mac) / Dot1Q(type=0x8100, vlan=200) / Dot1Q(vlan=100) / \
        IPv6(src="2001:db8::547", dst="2001:db8:100::1") / UDP(sport=547, dport=547) / r_level1
    f1.time, f2.time = t0, t0 + 0.003217
    wrpcap(os.path.join(OUT, "relayed.pcap"), [f1, f2])

    # A REPLY carrying a long status message, relayed: larger than 1500
    # bytes, so that the server sends it in fragments of at most 1280.
    big = d6.DHCP6_Reply(trid=0x00c3d4) / cid / sid / d6.DHCP6OptIA_PD(
        iaid=7, T1=1800, T2=2880, iapdopt=[d6.DHCP6OptIAPrefix(
            preflft=3600, validlft=7200, plen=56, prefix="2001:db8:4400::")]) / \
        d6.DHCP6OptStatusCode(statuscode=0, statusmsg="x" * 1800)
    relayed = relay_repl(big, 0, "2001:db8:100::1", "fe80::1")
    # The UDP header with its checksum, which needs the IPv6 pseudo-header.
    udp = bytes(IPv6(src="2001:db8::547", dst="2001:db8:100::1") /
                UDP(sport=547, dport=547) / relayed)[40:]
    pieces = [udp[0:1232], udp[1232:]]
    frames = []
    for ident, order in ((0x1234, (1, 0)), (0x5678, (0, 1))):
        for i in order:
            off = 0 if i == 0 else 1232
            data = pieces[i]
            if ident == 0x5678 and i == 1:
                off, data = 1224, udp[1224:]  # overlaps the first piece by 8 bytes
            frames.append(Ether(src=server_mac, dst=relay_mac) /
                          IPv6(src="2001:db8::547", dst="2001:db8:100::1") /
                          IPv6ExtHdrFragment(nh=17, offset=off // 8, m=(i == 0), id=ident) /
                          Raw(data))
    for k, f in enumerate(frames):
        f.time = t0 + 1 + k * 0.0001
    wrpcap(os.path.join(OUT, "fragmented.pcap"), frames)

    # An option whose length runs past the message's end, and a datagram on
    # port 547 that is not DHCPv6 (two bytes).
    overrun = bytes.fromhex("01aabbcc" "0001000a" "00030001020000000001" "00190010" "00000007")
    m1 = Ether(src=client_mac, dst="33:33:00:01:00:02") / IPv6(src="fe80::1", dst="ff02::1:2") / \
        UDP(sport=546, dport=547) / Raw(overrun)
    m2 = Ether(src=client_mac, dst="33:33:00:01:00:02") / IPv6(src="fe80::1", dst="ff02::1:2") / \
        UDP(sport=546, dport=547) / Raw(b"\x01\x02")
    m1.time, m2.time = t0 + 2, t0 + 2.5
    wrpcap(os.path.join(OUT, "malformed.pcap"), [m1, m2])


def cut_file():
    # The fourth frame's record header and a part of its data, then nothing.
    with open(os.path.join(OUT, "kea_exchange.pcap"), "rb") as f:
        data = f.read()
    pos = 24
    for _ in range(3):
        caplen = int.from_bytes(data[pos + 8:pos + 12], "little")
        pos += 16 + caplen
    with open(os.path.join(OUT, "truncated.pcap"), "wb") as f:
        f.write(data[:pos + 16 + 20])


def main():
    os.makedirs(OUT, exist_ok=True)
    if "--scripted-only" not in sys.argv:
        record_lab()
        cut_file()
    record_scripted()


if __name__ == "__main__":
    main()
