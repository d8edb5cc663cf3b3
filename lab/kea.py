"""Kea DHCPv6 server for the end-to-end lab.

    with Kea(lab.server_ns, lab.server_if, popen=lab.popen) as kea:
        ...  # Kea answers on the interface, delegating /56 prefixes out of
             # 2001:db8:1200::/40, the first one 2001:db8:1200::/56 (and /60
             # prefixes out of 2001:db8:1300::/40 to a hint naming one)
        kea.log_text()  # its log, for a failing test's message

`popen(ns, argv, **kw)` starts Kea in namespace ns; the lab's own (the
default runs "ip netns exec") lets the lab end Kea on a signal as well. Kea
offers prefixes in turn: a fresh server's first ADVERTISE carries
2001:db8:1200::/56, the next one 2001:db8:1200:100::/56, and so on, since a
SOLICIT reserves nothing but the allocator moves on. A hint of a length alone
(::/60) changes nothing; a hint naming a prefix inside a pool gets that
prefix, with any bits past its length cleared.

Kea runs from the Debian package (/usr/sbin/kea-dhcp6) inside the given
network namespace, with a configuration made from kea-dhcp6.json beside this
file (see daemon.py for what the server helpers share). Everything it writes
(configuration, log, pid and lock files) lives in a temporary folder that is
removed when the block ends; leases are kept in memory only. Entering the
block returns once Kea listens on port 547 of the interface and has joined
ff02::1:2.
"""

import os

from daemon import Daemon, ServerError

TEMPLATE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "kea-dhcp6.json")

KeaError = ServerError


class Kea(Daemon):
    NAME = "kea"
    BINARY = "/usr/sbin/kea-dhcp6"
    PACKAGE = "kea-dhcp6-server"
    LOGS = ("kea.log",)

    @property
    def log_path(self):
        return self.path("kea.log")

    def prepare(self):
        # Read at each start: the process benchmark swaps in a quieter
        # configuration by replacing TEMPLATE.
        with open(TEMPLATE) as f:
            text = f.read()
        with open(self.path("kea-dhcp6.json"), "w") as f:
            f.write(text.replace("@IFACE@", self.iface).replace("@LOG@", self.log_path))

    def command(self):
        return [self.BINARY, "-c", self.path("kea-dhcp6.json")]

    def env(self):
        return dict(os.environ, KEA_PIDFILE_DIR=self.dir, KEA_LOCKFILE_DIR=self.dir)
