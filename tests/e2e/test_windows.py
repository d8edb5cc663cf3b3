"""The Windows console program (pdscout.exe) end to end under Wine.

    /usr/bin/python3 tests/e2e/test_windows.py build-win/pdscout.exe

(scripts/test-windows runs it after the cross build.) One lab serves the
whole file: Wine has to run inside the client namespace, because its
wineserver opens the sockets and its device service enumerates the
interfaces, so a fresh Wine prefix is booted there once (with a persistent
wineserver, started without a display and without the Mono and Gecko
installers) and every run of pdscout.exe reuses it. The prefix lives in the
lab's scratch folder and goes with it.

What Wine does differently from Windows, as far as these runs show:
  - the program path in the usage lines is Wine's DOS form of the Unix path
    (Z:\\...\\pdscout.exe), where Windows shows the path as typed;
  - the adapters' friendly names are the Linux interface names (read as
    UTF-8) and their indexes the Linux ones; loopback is "lo", where Windows has
    "Loopback Pseudo-Interface 1";
  - Wine lists an adapter's IPv6 addresses before its IPv4 ones, and keeps
    an interface deleted while its wineserver runs in the adapter list;
  - Wine has no message texts for most Winsock errors, so a failing bind
    reads "... bind: Windows error 10049" where Windows words the reason;
  - Wine does not run an executable's TLS callbacks at exit, so a console's
    code page stays UTF-8 after the run under Wine (Windows restores it).
"""

import os
import re
import select
import subprocess
import tempfile
import time
import unittest

import lab
from probe_checks import (DUID_EPOCH, LOG_HEADER, NO_ANSWER, OFFER_4200, OPTION_LIST,
                          check_failures, check_solicit, cut_bad_offer, log_lines, offer_4200)
from kea import Kea
from responder import Reply, Responder, advertise, ia_pd, ia_prefix, option, xid
from tshark_check import CrossCheck

WINE = os.environ.get("PDSCOUT_WINE", "/usr/lib/wine/wine64")
WINESERVER = os.path.join(os.path.dirname(WINE), "wineserver")



NON_ASCII_IF = "pd-café"

# A Status Code whose message is UTF-8 text (a server may send any bytes):
# the trace passes it through unchanged.
GREETING = "Grüße µ".encode()


def offer(solicit):
    return advertise(solicit, [
        option(13, b"\x00\x00" + GREETING),
        ia_pd(b"\x01\x00\x00\x00", 1800, 2880,
              [ia_prefix(3600, 7200, 56, "2001:db8:1200:ab00::")])])


class Run:
    """One finished run: exit status, output as text, raw bytes, seconds."""

    def __init__(self, returncode, out, err, elapsed):
        self.returncode = returncode
        self.out_bytes, self.err_bytes = out, err
        self.stdout = out.decode("utf-8", "replace")
        self.stderr = err.decode("utf-8", "replace")
        self.elapsed = elapsed


class WindowsProgram(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        lab.require_lab()
        if not os.access(WINE, os.X_OK):
            raise AssertionError("%s is missing (Debian package wine64)" % WINE)
        if not lab.PDSCOUT.endswith(".exe"):
            raise AssertionError("give the path of pdscout.exe")
        cls.lab = lab.Lab().__enter__()
        try:
            # Besides the lab's own link, an interface whose name is not
            # ASCII, without IPv6. Made before Wine starts: Wine keeps its
            # adapter list while it runs, deleted interfaces included.
            ns = cls.lab.client_ns
            cls.lab.ip(ns, "link", "add", NON_ASCII_IF, "type", "veth", "peer", "name", "pd-peer")
            for name in (NON_ASCII_IF, "pd-peer"):
                cls.lab.sysctl(ns, "net/ipv6/conf/%s/disable_ipv6" % name, "1")
            cls._boot_wine()
        except BaseException:
            cls.lab.close()
            raise

    @classmethod
    def tearDownClass(cls):
        subprocess.run(cls._in_client([WINESERVER, "-k"]), env=cls.env, check=False,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        cls.lab.close()

    @classmethod
    def _in_client(cls, argv):
        return ["ip", "netns", "exec", cls.lab.client_ns] + list(argv)

    @classmethod
    def _boot_wine(cls):
        prefix = tempfile.mkdtemp(prefix="wine-", dir=cls.lab.tmpdir)
        cls.env = dict(os.environ, WINEPREFIX=prefix, WINEDEBUG="-all", WINEARCH="win64",
                       WINEDLLOVERRIDES="mscoree,mshtml=")
        for name in ("DISPLAY", "WAYLAND_DISPLAY"):
            cls.env.pop(name, None)
        quiet = dict(stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                     stderr=subprocess.DEVNULL)
        # The server and the services that the boot starts stay up for the
        # whole file; they must not hold on to the pipes of a run's output.
        cls.lab.popen(cls.lab.client_ns, [WINESERVER, "--persistent", "--foreground"],
                      env=cls.env, **quiet)
        subprocess.run(cls._in_client([WINE, "wineboot", "--init"]), env=cls.env,
                       timeout=300, check=True, **quiet)

    def pdscout(self, args, timeout=60):
        start = time.monotonic()
        p = subprocess.run(self._in_client([WINE, lab.PDSCOUT] + list(args)), env=self.env,
                           stdin=subprocess.DEVNULL, capture_output=True, timeout=timeout)
        return Run(p.returncode, p.stdout, p.stderr, time.monotonic() - start)

    def pdscout_on_terminal(self, args, timeout=60):
        """Runs with a terminal as standard input and output, where Wine makes
        a console; returns what reached the terminal, control sequences
        removed."""
        master, slave = os.openpty()
        p = subprocess.Popen(self._in_client([WINE, lab.PDSCOUT] + list(args)), env=self.env,
                             stdin=slave, stdout=slave, stderr=slave)
        os.close(slave)
        out, deadline = b"", time.monotonic() + timeout
        try:
            while time.monotonic() < deadline:
                ready, _, _ = select.select([master], [], [], 0.2)
                if ready:
                    try:
                        chunk = os.read(master, 65536)
                    except OSError:  # the terminal's last writer is gone
                        break
                    if not chunk:
                        break
                    out += chunk
                elif p.poll() is not None:
                    break
        finally:
            os.close(master)
            if p.poll() is None:
                p.kill()
            p.wait()
        # Wine's console draws on the terminal with cursor movements; a move
        # one column right stands for a blank.
        out = out.replace(b"\x1b[1C", b" ")
        return re.sub(rb"\x1b\[[0-9;?]*[A-Za-z]", b"", out).replace(b"\r", b"")

    def program_path(self):
        """argv[0] as a Windows program started by Wine sees it."""
        return "Z:" + lab.PDSCOUT.replace("/", "\\")

    # -- cases ----------------------------------------------------------------

    def test_usage_lists_the_namespace_interfaces(self):
        run = self.pdscout([])
        self.assertEqual(run.returncode, 0, run.stderr)
        # Wine lists the namespace's interfaces in the kernel's order.
        ns = self.lab.client_ns
        listed = sorted((self.lab.index(ns, name), name)
                        for name in ("lo", self.lab.client_if, NON_ASCII_IF, "pd-peer"))
        self.assertEqual(
            run.stdout,
            "Usage: %s [options] [interface name] or [interface index]\n"
            "available interface - name (index):\n"
            "\n" % self.program_path()
            + "".join("  %s (%d)\n" % (name, index) for index, name in listed)
            + "\n"
            "Available options:\n")
        # Binary mode: "\n" is written as one byte, never "\r\n".
        self.assertEqual(run.stderr, OPTION_LIST)
        self.assertNotIn(b"\r", run.out_bytes + run.err_bytes)

    def test_solicit_on_the_wire_and_advertise_reported(self):
        # Chosen by index: the adapter's index is the Linux one, and the
        # socket's zone (scope id) comes from the same adapter record.
        index = self.lab.index(self.lab.client_ns, self.lab.client_if)
        with Responder(self.lab, [Reply(0.1, offer)]) as server:
            before = int(time.time()) - DUID_EPOCH
            run = self.pdscout([str(index)])
            after = int(time.time()) - DUID_EPOCH
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(run.stdout, "")

        self.assertEqual(len(server.received), 1)
        # Bound to the link-local address that GetAdaptersAddresses listed.
        s = check_solicit(self, self.lab, server.received[0], before, after)

        lines = log_lines(run.stderr)
        self.assertEqual(lines[0], "Sending a DHCPv6-PD Solicit on interface pd-client")
        self.assertRegex(run.stderr.splitlines()[1],
                         r"^\[dhcpv6\] " + LOG_HEADER + r"sent message: Message\{$")
        self.assertIn("  TransactionID=0x%s\n" % xid(s).hex(), run.stderr)
        self.assertIn(" received message: Message{\n  MessageType=ADVERTISE\n", run.stderr)
        # Text from the wire reaches the stream as the very same bytes.
        self.assertIn(b"Message=" + GREETING + b"}\n", run.err_bytes)
        self.assertEqual(lines[-1],
                         "got a prefix = 2001:db8:1200:ab00::/56 (pttl=1h0m0s,vttl=2h0m0s)")

    def test_datagram_longer_than_the_read_is_dropped(self):
        # Winsock fails the read of the 1501-byte datagram with WSAEMSGSIZE
        # after filling the buffer; its first 1500 bytes would decode as an
        # offer of 2001:db8:bad::/48. Dropped, and the offer after it is read.
        with Responder(self.lab, [Reply(0.05, cut_bad_offer), Reply(0.15, offer_4200)]) as server:
            run = self.pdscout([self.lab.client_if])
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(len(server.solicits), 1)
        self.assertEqual(log_lines(run.stderr)[-1], OFFER_4200)
        self.assertEqual(run.stderr.count("received message: "), 1)
        self.assertNotIn("2001:db8:bad::", run.stderr)

    def test_console_shows_utf8_text(self):
        # On a console the bytes are shown in the console's code page (437
        # by default, which turns "ü" into "├╝") unless the program switches
        # it to UTF-8, and a character split over two writes shows as U+FFFD.
        with Responder(self.lab, [Reply(0.1, offer)]):
            screen = self.pdscout_on_terminal([self.lab.client_if])
        self.assertIn(b"Message=" + GREETING + b"}", screen)
        self.assertNotIn("\ufffd".encode(), screen)
        self.assertIn(b"got a prefix = 2001:db8:1200:ab00::/56", screen)

    def test_interface_names_beyond_ascii(self):
        # Linux names are bytes, which Wine reads as UTF-8 into the adapter's
        # friendly name; the usage text shows it in UTF-8. The manifest makes
        # UTF-8 the process code page, so the same name typed on the command
        # line reaches main in UTF-8 and matches.
        index = self.lab.index(self.lab.client_ns, NON_ASCII_IF)
        for arg in (NON_ASCII_IF, str(index)):
            with self.subTest(arg=arg):
                run = self.pdscout([arg])
                self.assertEqual(run.returncode, 1, run.stderr)
                self.assertEqual(log_lines(run.stderr),
                                 ["Sending a DHCPv6-PD Solicit on interface " + NON_ASCII_IF,
                                  "no matching address found for interface " + NON_ASCII_IF])

    def test_report_against_kea(self):
        cross = CrossCheck(self, self.lab)
        with Kea(self.lab.server_ns, self.lab.server_if, popen=self.lab.popen) as kea:
            run = cross.run(["-s"], runner=self.pdscout)
            self.assertEqual(run.returncode, 0, run.stderr + kea.log_text())
        self.assertEqual(run.stdout, "")
        self.assertEqual(log_lines(run.stderr),
                         ["got a prefix = 2001:db8:1200::/56 (pttl=1h0m0s,vttl=2h0m0s)"])
        cross.verify()

    def test_no_server_fails_after_the_wait(self):
        run = self.pdscout(["-s", self.lab.client_if])
        self.assertEqual(run.returncode, 1)
        self.assertEqual(log_lines(run.stderr), [NO_ANSWER])
        # Two seconds of waiting, plus Wine's start-up on a loaded machine.
        self.assertGreaterEqual(run.elapsed, 1.9)
        self.assertLess(run.elapsed, 30)

    def test_failures_and_exit_statuses(self):
        check_failures(self, self.pdscout, self.program_path())

if __name__ == "__main__":
    lab.main()
