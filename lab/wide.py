"""WIDE dhcp6s for the end-to-end lab.

    duids = wide.client_duids(lab.client_mac)
    with Wide(lab.server_ns, lab.server_if, popen=lab.popen,
              parent=lab.tmpdir, client_duids=duids) as server:
        ...

dhcp6s from the Debian package wide-dhcpv6-server, configured from
dhcp6s.conf beside this file (see daemon.py for what the helpers share). It
keeps its DUID in /var/lib/dhcpv6, so it runs in a mount namespace of its own
with a subfolder of its folder bound over that path; configuration, pid and
control key paths are given on its command line.

dhcp6s delegates only to clients listed by DUID, each its fixed prefixes.
Every DUID in client_duids gets 2001:db8:7800::/56 with lifetimes of 1 hour
(preferred) and 2 hours (valid); dhcp6s makes T1 and T2 half and four fifths
of the preferred lifetime (30 and 48 minutes). It ignores the client's hint
altogether. Any other client gets an ADVERTISE without an IA_PD, holding a
top-level Status Code NoPrefixAvail with an empty message. DNS 2001:db8::53
and the search list example.com are answered when asked for.

The probe identifies itself by a DUID-LLT made of the interface's hardware
address and the time it sends its SOLICIT, so a run's DUID is not known in
advance. client_duids() lists the DUIDs of one hardware address for every
second of a window around now: a server given them knows the probe for as
long as the window lasts.
"""

import os
import time

from daemon import Daemon, template, with_private_binds

DUID_EPOCH = 946684800  # 2000-01-01 00:00:00 UTC on the Unix clock
DUID_LLT, HW_ETHERNET = 1, 1
PREFIX = "2001:db8:7800::/56"

# The folder dhcp6s keeps its DUID in, bound from the server's folder "lib".
DUID_DIR = "/var/lib/dhcpv6"


def duid_llt(mac, unix_time):
    """The DUID-LLT of an Ethernet address at a time (seconds on the Unix
    clock), as bytes."""
    t = (int(unix_time) - DUID_EPOCH) & 0xFFFFFFFF
    return (DUID_LLT.to_bytes(2, "big") + HW_ETHERNET.to_bytes(2, "big")
            + t.to_bytes(4, "big") + bytes(mac))


def client_duids(mac, before_s=5, after_s=600):
    """The DUID-LLTs of mac for every second from before_s seconds ago to
    after_s seconds from now."""
    now = int(time.time())
    return [duid_llt(mac, t) for t in range(now - before_s, now + after_s + 1)]


def _hosts(duids):
    entries = []
    for i, duid in enumerate(duids):
        entries.append("host client-%d {\n  duid %s;\n  prefix %s 3600 7200;\n};"
                       % (i, ":".join("%02x" % b for b in duid), PREFIX))
    return "\n".join(entries)


class Wide(Daemon):
    NAME = "wide"
    BINARY = "/usr/sbin/dhcp6s"
    PACKAGE = "wide-dhcpv6-server"

    def __init__(self, netns, iface, popen=None, parent=None, client_duids=()):
        super().__init__(netns, iface, popen, parent)
        self.client_duids = list(client_duids)

    def prepare(self):
        os.mkdir(self.path("lib"))
        with open(self.path("dhcp6s.conf"), "w") as f:
            f.write(template("dhcp6s.conf", HOSTS=_hosts(self.client_duids)))

    def command(self):
        # -f: foreground; -D: debug log to standard error (the server.out
        # file). The control key file does not exist: dhcp6s warns and runs
        # without its control channel.
        return with_private_binds(
            [(self.path("lib"), DUID_DIR)],
            [self.BINARY, "-f", "-D", "-c", self.path("dhcp6s.conf"),
             "-P", self.path("dhcp6s.pid"), "-k", self.path("dhcp6sctlkey"), self.iface])
