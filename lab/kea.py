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
file. Everything it writes (configuration, log, pid and lock files) lives in a
temporary folder that is removed when the block ends; leases are kept in
memory only. Entering the block returns once Kea listens on port 547 of the
interface, both on its link-local address and on ff02::1:2.
"""

import os
import shutil
import subprocess
import tempfile
import time

KEA_BINARY = "/usr/sbin/kea-dhcp6"
TEMPLATE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "kea-dhcp6.json")

# How long Kea may take to configure itself and open its sockets.
START_DEADLINE_S = 20.0
STOP_DEADLINE_S = 10.0


class KeaError(RuntimeError):
    pass


def _popen_in(ns, argv, **kw):
    return subprocess.Popen(["ip", "netns", "exec", ns] + list(argv), **kw)


class Kea:
    def __init__(self, netns, iface, popen=None, binary=KEA_BINARY):
        self.netns = netns
        self.iface = iface
        self.binary = binary
        self.popen = popen or _popen_in
        self.dir = None
        self.proc = None

    @property
    def log_path(self):
        return os.path.join(self.dir, "kea.log")

    def log_text(self):
        """Kea's log and its own standard output, for failure messages."""
        parts = []
        for name in ("kea.log", "kea.out"):
            path = os.path.join(self.dir or "", name)
            if self.dir and os.path.exists(path):
                with open(path, errors="replace") as f:
                    parts.append(f"--- {name}\n{f.read()}")
        return "\n".join(parts)

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *exc):
        self.stop()
        return False

    def start(self):
        if not os.access(self.binary, os.X_OK):
            raise KeaError(f"{self.binary} is missing (Debian package kea-dhcp6-server)")
        self.dir = tempfile.mkdtemp(prefix="pdscout-kea-")
        try:
            config = os.path.join(self.dir, "kea-dhcp6.json")
            with open(TEMPLATE) as f:
                text = f.read()
            text = text.replace("@IFACE@", self.iface).replace("@LOG@", self.log_path)
            with open(config, "w") as f:
                f.write(text)
            env = dict(os.environ, KEA_PIDFILE_DIR=self.dir, KEA_LOCKFILE_DIR=self.dir)
            with open(os.path.join(self.dir, "kea.out"), "w") as out:
                self.proc = self.popen(self.netns, [self.binary, "-c", config],
                                       stdin=subprocess.DEVNULL, stdout=out,
                                       stderr=subprocess.STDOUT, cwd=self.dir, env=env)
            self._wait_listening()
        except BaseException:
            self.stop()
            raise

    def _listening(self):
        out = subprocess.run(
            ["ip", "netns", "exec", self.netns, "ss", "-Hnlu", "sport = :547"],
            capture_output=True, text=True, check=False).stdout
        lines = [l for l in out.splitlines() if f"%{self.iface}:" in l]
        return (any("[fe80:" in l for l in lines)
                and any("[ff02::1:2]" in l for l in lines))

    def _wait_listening(self):
        deadline = time.monotonic() + START_DEADLINE_S
        while True:
            if self.proc.poll() is not None:
                raise KeaError(f"kea-dhcp6 exited with status {self.proc.returncode}\n"
                               + self.log_text())
            if self._listening():
                return
            if time.monotonic() > deadline:
                raise KeaError("kea-dhcp6 did not start listening\n" + self.log_text())
            time.sleep(0.05)

    def stop(self):
        if self.proc is not None:
            if self.proc.poll() is None:
                self.proc.terminate()
                try:
                    self.proc.wait(timeout=STOP_DEADLINE_S)
                except subprocess.TimeoutExpired:
                    self.proc.kill()
                    self.proc.wait()
            self.proc = None
        if self.dir is not None:
            shutil.rmtree(self.dir, ignore_errors=True)
            self.dir = None
