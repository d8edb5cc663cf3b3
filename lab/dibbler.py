"""dibbler-server for the end-to-end lab.

    with Dibbler(lab.server_ns, lab.server_if, popen=lab.popen,
                 parent=lab.tmpdir) as dibbler:
        ...

dibbler-server from the Debian package of that name, configured from
dibbler-server.conf beside this file (see daemon.py for what the helpers
share). dibbler reads and writes only fixed paths (/etc/dibbler,
/var/lib/dibbler, /var/log/dibbler), so it runs in a mount namespace of its
own with three subfolders of its folder bound over them.

It delegates /56 prefixes out of 2001:db8:5600::/48 and /60 prefixes out of
2001:db8:5700::/48 with T1 30 minutes, T2 48 minutes and lifetimes of 1 hour
(preferred) and 2 hours (valid), and answers DNS 2001:db8::53 and the search
list example.com when asked for. Its IA_PD carries a Status Code Success
beside the IA Prefix, and its ADVERTISE a Preference of 0.

What it does with the SOLICIT's IA Prefix hint: a length alone (::/60, ::/0)
is ignored and a /56 of its choosing offered (the same one for one client
DUID); a prefix inside one of the pools is offered, with any bits past its
length cleared (2001:db8:5700:ab0::/60 gets itself, 2001:db8:5600:ab00::1/56
gets 2001:db8:5600:ab00::/56).
"""

import os

from daemon import Daemon, template, with_private_binds

# The folders dibbler-server uses, each under the server's folder by the
# same name: its configuration, its work files (DUID, leases, pid) and its log.
FIXED = (("etc", "/etc/dibbler"), ("lib", "/var/lib/dibbler"), ("log", "/var/log/dibbler"))


class Dibbler(Daemon):
    NAME = "dibbler"
    BINARY = "/usr/sbin/dibbler-server"
    PACKAGE = "dibbler-server"
    LOGS = ("log/dibbler-server.log",)

    def prepare(self):
        for name, _ in FIXED:
            os.mkdir(self.path(name))
        with open(self.path("etc/server.conf"), "w") as f:
            f.write(template("dibbler-server.conf", IFACE=self.iface))

    def command(self):
        return with_private_binds([(self.path(name), fixed) for name, fixed in FIXED],
                                  [self.BINARY, "run"])
