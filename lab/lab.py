"""The end-to-end lab: two network namespaces joined by a veth pair.

Every test file in tests/e2e named test_*.py is run by CTest as
    PYTHONPATH=lab /usr/bin/python3 tests/e2e/test_NAME.py PATH_OF_PDSCOUT
and ends with ``lab.main()``, which takes the binary's path off the command
line and runs the file's unittest cases. Only the standard library is used.

A lab needs root (network namespaces and veth pairs). Without it every test
that asks for a lab is skipped with a clear message, unless the environment
says CI=true: there the test fails loudly instead, so that CI never passes a
lab it could not build. A file whose tests were all skipped exits with
status 77, which CTest reports as "Skipped".

Writing a case
--------------
    import lab
    from responder import Responder, Reply, advertise, ia_pd, ia_prefix

    class MyCases(lab.LabTestCase):          # one fresh lab per test method
        def test_offer(self):
            def build(solicit):              # the SOLICIT's bytes in, reply out
                return advertise(solicit, [ia_pd(b"\\x01\\0\\0\\0", 0, 0,
                                           [ia_prefix(300, 600, 56, "2001:db8::")])])
            with Responder(self.lab, [Reply(0.1, build)]) as server:
                run = self.lab.run_pdscout(["-s", self.lab.client_if])
            self.assertEqual(run.returncode, 0)
            self.assertEqual(len(server.solicits), 1)

    if __name__ == "__main__":
        lab.main()

What a lab offers (``self.lab`` in a LabTestCase, or ``with lab.Lab() as l``):
  client_ns, server_ns   the namespace names (unique per lab: pdscout-PID-RAND-c/-s)
  client_if, server_if   the veth ends, "pd-client" in the client namespace and
                         "pd-server" in the server namespace
  client_mac             the client veth's hardware address (bytes)
  client_ll, server_ll   their IPv6 link-local addresses (text, no zone)
  tmpdir                 a scratch folder removed with the lab
  ip(ns, *args)          runs "ip -n NS ARGS..." and returns its stdout
  index(ns, ifname)      the interface index of ifname in ns
  run_pdscout(args, timeout=30)
                         runs the binary in the client namespace; returns a
                         subprocess.CompletedProcess with text stdout/stderr and
                         an extra attribute ``elapsed`` (seconds)
  popen(ns, argv, **kw)  starts a process in a namespace (a server such as
                         kea-dhcp6); the lab ends it when it is torn down
  server_socket(family, type)
                         a socket created inside the server namespace, for
                         in-process servers (used by responder.Responder)

Kea instead of the scripted responder: ``with kea.Kea(lab.server_ns,
lab.server_if):`` (lab/kea.py); ISC dhcpd, dibbler and WIDE dhcp6s likewise
(lab/dhcpd.py, lab/dibbler.py, lab/wide.py).

Two servers on one link: ``Lab(servers=2)`` adds a third namespace,
server2_ns, whose veth end server2_if ("pd-server" too) has the link-local
address server2_ll. The three veths then meet in a bridge ("pd-link") inside
a fourth namespace, hub_ns, instead of the client and server veths being
joined directly; everything a one-server lab offers stays as it is.

A lab is always removed: on leaving the with block (also through an
exception), on SIGTERM/SIGINT/SIGHUP, and at interpreter exit.
"""

import atexit
import ctypes
import json
import os
import secrets
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest

PDSCOUT = os.environ.get("PDSCOUT", "")

CLIENT_IF = "pd-client"
SERVER_IF = "pd-server"
BRIDGE_IF = "pd-link"

_CLONE_NEWNET = 0x40000000
_live_labs = set()


def _in_ci():
    return os.environ.get("CI", "").lower() == "true"


def unavailable_reason():
    """Why no lab can be built here, or None when one can."""
    if not sys.platform.startswith("linux"):
        return "the lab needs Linux network namespaces"
    if os.geteuid() != 0:
        return "the lab needs root (network namespaces and veth pairs)"
    if shutil.which("ip") is None:
        return "the lab needs iproute2's ip command"
    return _namespace_probe()


_probe_result = []


def _namespace_probe():
    """Whether a network namespace can be made here (asked once)."""
    if not _probe_result:
        name = "pdscout-%d-%s-probe" % (os.getpid(), secrets.token_hex(3))
        made = _run(["ip", "netns", "add", name], check=False)
        if made.returncode == 0:
            _run(["ip", "netns", "del", name], check=False)
            _probe_result.append(None)
        else:
            _probe_result.append("cannot create a network namespace: " + made.stderr.strip())
    return _probe_result[0]


def require_lab(test_case=None):
    """Skips (or, when CI=true, fails) when no lab can be built."""
    reason = unavailable_reason()
    if reason is None:
        return
    if _in_ci():
        raise AssertionError("end-to-end lab unavailable in CI: " + reason)
    raise unittest.SkipTest("end-to-end lab unavailable: " + reason)


def _run(argv, check=True, **kw):
    return subprocess.run(argv, check=check, capture_output=True, text=True, **kw)


class Lab:
    """Two namespaces, a veth pair between them, links up, link-local
    addresses ready (DAD off). With servers=2, a second server namespace and
    a bridge that joins all three on one link."""

    def __init__(self, servers=1):
        if servers not in (1, 2):
            raise ValueError("a lab has one or two servers, not %r" % (servers,))
        tag = "pdscout-%d-%s" % (os.getpid(), secrets.token_hex(3))
        self.client_ns = tag + "-c"
        self.server_ns = tag + "-s"
        self.client_if = CLIENT_IF
        self.server_if = SERVER_IF
        self.client_mac = b""
        self.client_ll = ""
        self.server_ll = ""
        self.servers = servers
        self.server2_ns = tag + "-s2" if servers == 2 else ""
        self.server2_if = SERVER_IF if servers == 2 else ""
        self.server2_ll = ""
        self.hub_ns = tag + "-h" if servers == 2 else ""
        self.tmpdir = ""
        self._procs = []
        self._made = []

    # -- life cycle ---------------------------------------------------------

    def __enter__(self):
        require_lab()
        _live_labs.add(self)
        try:
            self._build()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def _build(self):
        self.tmpdir = tempfile.mkdtemp(prefix=self.client_ns[:-2] + "-")
        ends = [(self.client_ns, CLIENT_IF), (self.server_ns, SERVER_IF)]
        if self.servers == 2:
            ends.append((self.server2_ns, SERVER_IF))
        for ns in [ns for ns, _ in ends] + ([self.hub_ns] if self.hub_ns else []):
            _run(["ip", "netns", "add", ns])
            self._made.append(ns)
        if self.servers == 1:
            self.ip(self.client_ns, "link", "add", CLIENT_IF, "type", "veth",
                    "peer", "name", SERVER_IF, "netns", self.server_ns)
        else:
            self._build_hub(ends)
        for ns, ifname in ends:
            # DAD off before the link comes up, so the link-local address is
            # usable (bindable) at once.
            self.sysctl(ns, "net/ipv6/conf/%s/accept_dad" % ifname, "0")
            self.ip(ns, "link", "set", "lo", "up")
            self.ip(ns, "link", "set", ifname, "up")
        self.client_ll = self.wait_link_local(self.client_ns, CLIENT_IF)
        self.server_ll = self.wait_link_local(self.server_ns, SERVER_IF)
        if self.servers == 2:
            self.server2_ll = self.wait_link_local(self.server2_ns, SERVER_IF)
        link = json.loads(self.ip(self.client_ns, "-j", "link", "show", CLIENT_IF))
        self.client_mac = bytes.fromhex(link[0]["address"].replace(":", ""))

    def _build_hub(self, ends):
        """One bridge in the hub namespace with a veth to each end: a plain
        link on which every end hears the others' multicast."""
        hub = self.hub_ns
        # The hub takes no part in IPv6 itself: no addresses, no router or
        # listener messages of its own on the link.
        self.sysctl(hub, "net/ipv6/conf/all/disable_ipv6", "1")
        self.sysctl(hub, "net/ipv6/conf/default/disable_ipv6", "1")
        # Flooding all multicast (no snooping) and forwarding at once (no
        # spanning tree delay) make the bridge behave as a hub from the start.
        self.ip(hub, "link", "add", BRIDGE_IF, "type", "bridge", "stp_state", "0",
                "forward_delay", "0", "mcast_snooping", "0")
        for i, (ns, ifname) in enumerate(ends):
            port = "port%d" % i
            self.ip(hub, "link", "add", port, "type", "veth",
                    "peer", "name", ifname, "netns", ns)
            self.ip(hub, "link", "set", port, "master", BRIDGE_IF, "up")
        self.ip(hub, "link", "set", BRIDGE_IF, "up")

    def close(self):
        """Ends the lab's processes and removes its namespaces; idempotent."""
        for p in self._procs:
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()
        self._procs = []
        for ns in self._made:
            _run(["ip", "netns", "del", ns], check=False)
        self._made = []
        if self.tmpdir:
            shutil.rmtree(self.tmpdir, ignore_errors=True)
            self.tmpdir = ""
        _live_labs.discard(self)

    # -- helpers ------------------------------------------------------------

    def ip(self, ns, *args):
        return _run(["ip", "-n", ns] + list(args)).stdout

    def sysctl(self, ns, key, value):
        _run(["ip", "netns", "exec", ns, "sh", "-c",
              "echo %s > /proc/sys/%s" % (value, key)])

    def index(self, ns, ifname):
        return json.loads(self.ip(ns, "-j", "link", "show", ifname))[0]["ifindex"]

    def wait_link_local(self, ns, ifname, timeout=10.0):
        """The interface's IPv6 link-local address once it is usable."""
        deadline = time.monotonic() + timeout
        while True:
            info = json.loads(self.ip(ns, "-j", "-6", "addr", "show", "dev", ifname,
                                      "scope", "link"))
            for entry in info:
                for a in entry.get("addr_info", []):
                    if a.get("family") == "inet6" and not a.get("tentative"):
                        return a["local"]
            if time.monotonic() > deadline:
                raise AssertionError("no link-local address on %s in %s" % (ifname, ns))
            time.sleep(0.05)

    def popen(self, ns, argv, **kw):
        kw.setdefault("stdout", subprocess.PIPE)
        kw.setdefault("stderr", subprocess.PIPE)
        p = subprocess.Popen(["ip", "netns", "exec", ns] + list(argv), **kw)
        self._procs.append(p)
        return p

    def run_pdscout(self, args, timeout=30):
        if not PDSCOUT:
            raise AssertionError("path of pdscout not given (lab.main() takes it from argv)")
        start = time.monotonic()
        run = subprocess.run(["ip", "netns", "exec", self.client_ns, PDSCOUT] + list(args),
                             capture_output=True, text=True, timeout=timeout)
        run.elapsed = time.monotonic() - start
        return run

    def server_socket(self, family=socket.AF_INET6, type=socket.SOCK_DGRAM):
        return self.socket_in(self.server_ns, family, type)

    def socket_in(self, ns, family=socket.AF_INET6, type=socket.SOCK_DGRAM, proto=0):
        """A socket that belongs to namespace ns. A helper thread enters the
        namespace (setns acts on the calling thread only) and makes it."""
        result = {}

        def make():
            try:
                libc = ctypes.CDLL(None, use_errno=True)
                with open("/var/run/netns/" + ns) as f:
                    if libc.setns(f.fileno(), _CLONE_NEWNET) != 0:
                        err = ctypes.get_errno()
                        raise OSError(err, "setns: " + os.strerror(err))
                result["sock"] = socket.socket(family, type, proto)
            except BaseException as e:  # handed to the caller
                result["error"] = e

        t = threading.Thread(target=make)
        t.start()
        t.join()
        if "error" in result:
            raise result["error"]
        return result["sock"]


class LabTestCase(unittest.TestCase):
    """A fresh lab for every test method, as self.lab; a class that sets
    LAB_SERVERS = 2 gets labs with two servers on the link."""

    LAB_SERVERS = 1

    def setUp(self):
        self.lab = Lab(self.LAB_SERVERS).__enter__()
        self.addCleanup(self.lab.close)


def _cleanup_all():
    for l in list(_live_labs):
        l.close()


def _on_signal(signum, frame):
    _cleanup_all()
    signal.signal(signum, signal.SIG_DFL)
    os.kill(os.getpid(), signum)


atexit.register(_cleanup_all)
for _sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
    signal.signal(_sig, _on_signal)


def main():
    """Entry point of every test file: argv[1] is the pdscout binary."""
    global PDSCOUT
    if len(sys.argv) > 1 and not sys.argv[1].startswith("-"):
        PDSCOUT = os.path.abspath(sys.argv.pop(1))
    prog = unittest.main(exit=False, verbosity=2)
    result = prog.result
    if not result.wasSuccessful():
        sys.exit(1)
    if result.testsRun > 0 and len(result.skipped) == result.testsRun:
        sys.exit(77)
    sys.exit(0)
