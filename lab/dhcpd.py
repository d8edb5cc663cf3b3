"""ISC dhcpd (DHCPv6 mode) for the end-to-end lab.

    with Dhcpd(lab.server_ns, lab.server_if, popen=lab.popen,
               parent=lab.tmpdir, mode="prefer") as dhcpd:
        ...

dhcpd -6 from the Debian package isc-dhcp-server, configured from
dhcpd6.conf beside this file (see daemon.py for what the helpers share). It
has two pools of one prefix each: 2001:db8:3400::/56 and 2001:db8:3500::/60,
with lifetimes of 1 hour (preferred) and 2 hours (valid), T1 and T2 of 0, the
IA_PD first among its options, and DNS 2001:db8::53 and the search list
example.com when asked for.

What it does with the SOLICIT's IA Prefix hint, in mode "prefer" (its
default): a length it has a pool for gets that pool (::/60 gets the /60),
any other length the /56, ::/0 the /56, a pool's own prefix that prefix; a
hint with bits set past its length gets no answer at all. In mode "exact", a
length without a pool (the probe's default ::/64) gets an ADVERTISE whose
IA_PD holds only a Status Code NoPrefixAvail; ::/0 still gets the /56.

dhcpd serves only interfaces with an address inside a declared subnet6, so
the helper gives the interface 2001:db8:34::1/64 (without duplicate address
detection) for as long as the server runs.
"""

import subprocess

from daemon import Daemon, template

SUBNET_ADDRESS = "2001:db8:34::1/64"
MODES = ("prefer", "exact")


class Dhcpd(Daemon):
    NAME = "dhcpd"
    BINARY = "/usr/sbin/dhcpd"
    PACKAGE = "isc-dhcp-server"

    def __init__(self, netns, iface, popen=None, parent=None, mode="prefer"):
        super().__init__(netns, iface, popen, parent)
        if mode not in MODES:
            raise ValueError("mode is one of %s, not %r" % (MODES, mode))
        self.mode = mode
        self._address_added = False

    def prepare(self):
        with open(self.path("dhcpd6.conf"), "w") as f:
            f.write(template("dhcpd6.conf", MODE=self.mode))
        # dhcpd refuses to start without an existing lease file.
        open(self.path("dhcpd6.leases"), "w").close()
        self._ip("addr", "add", SUBNET_ADDRESS, "dev", self.iface, "nodad")
        self._address_added = True

    def command(self):
        # -f: foreground; -d: log to standard error (the server.out file).
        return [self.BINARY, "-6", "-f", "-d",
                "-cf", self.path("dhcpd6.conf"),
                "-lf", self.path("dhcpd6.leases"),
                "-pf", self.path("dhcpd6.pid"),
                self.iface]

    def cleanup(self):
        if self._address_added:
            self._address_added = False
            self._ip("addr", "del", SUBNET_ADDRESS, "dev", self.iface)

    def _ip(self, *args):
        subprocess.run(["ip", "-n", self.netns, "-6"] + list(args), check=True,
                       capture_output=True, text=True)
