"""What the lab's DHCPv6 server helpers (kea.py, dhcpd.py, dibbler.py, wide.py) share.

A helper is a context manager around one server process in one network
namespace:

    with Dhcpd(lab.server_ns, lab.server_if, popen=lab.popen,
               parent=lab.tmpdir) as server:
        ...                 # the server answers on the interface
        server.log_text()   # its log and output, for a failing test's message

Entering the block writes the server's configuration from a template beside
this file into a folder of its own (made under `parent`, or under the system's
temporary folder), starts the server and returns once it listens on port 547
and has joined ff02::1:2 on the interface. Leaving the block, also through an
exception, ends the server and removes the folder.

Every file a server writes (configuration, leases, its DUID, pid and log
files) goes into that folder. Servers with fixed paths under /etc and /var
run in a mount namespace of their own in which the folder's subfolders are
bound over those paths, so the host's copies are never read or written.
"""

import os
import shlex
import shutil
import subprocess
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))

# How long a server may take to read its configuration and open its sockets,
# and to end after SIGTERM.
START_DEADLINE_S = 20.0
STOP_DEADLINE_S = 10.0

ALL_SERVERS = "ff02::1:2"


class ServerError(RuntimeError):
    pass


def _popen_in(ns, argv, **kw):
    return subprocess.Popen(["ip", "netns", "exec", ns] + list(argv), **kw)


def template(name, **values):
    """The text of the template file `name` beside this module, each @KEY@
    replaced by values[KEY]."""
    with open(os.path.join(HERE, name)) as f:
        text = f.read()
    for key, value in values.items():
        text = text.replace("@%s@" % key, str(value))
    return text


def with_private_binds(binds, argv):
    """argv run in a mount namespace of its own in which each (source,
    target) folder of binds is bound over target first. The command replaces
    the shell, so the process started is the server itself."""
    script = " && ".join("mount --bind %s %s" % (shlex.quote(src), shlex.quote(dst))
                         for src, dst in binds)
    script += ' && exec "$@"'
    return ["unshare", "--mount", "--propagation", "private",
            "sh", "-c", script, "sh"] + list(argv)


class Daemon:
    """One server process; subclasses give its name, binary, files and
    command."""

    NAME = ""         # the server's name in messages and folder names
    BINARY = ""       # its absolute path
    PACKAGE = ""      # the Debian package that installs it
    LOGS = ()         # files in the folder that log_text() shows

    def __init__(self, netns, iface, popen=None, parent=None):
        self.netns = netns
        self.iface = iface
        self.popen = popen or _popen_in
        self.parent = parent
        self.dir = None
        self.proc = None

    # -- for subclasses -----------------------------------------------------

    def prepare(self):
        """Writes the configuration into self.dir (and whatever else the
        server needs before it starts)."""
        raise NotImplementedError

    def command(self):
        """The argument vector that starts the server in the foreground."""
        raise NotImplementedError

    def cleanup(self):
        """Undoes what prepare() did outside self.dir; called on every stop."""

    def env(self):
        """The server's environment; None keeps the caller's."""
        return None

    # -- life cycle ---------------------------------------------------------

    def path(self, name):
        return os.path.join(self.dir, name)

    @property
    def pid(self):
        """The server's process id ("ip netns exec", unshare and sh each
        replace themselves with the next program)."""
        return self.proc.pid

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *exc):
        self.stop()
        return False

    def start(self):
        if not os.access(self.BINARY, os.X_OK):
            raise ServerError("%s is missing (Debian package %s)" % (self.BINARY, self.PACKAGE))
        self.dir = tempfile.mkdtemp(prefix="pdscout-%s-" % self.NAME, dir=self.parent)
        try:
            self.prepare()
            with open(self.path("server.out"), "w") as out:
                self.proc = self.popen(self.netns, self.command(), stdin=subprocess.DEVNULL,
                                       stdout=out, stderr=subprocess.STDOUT, cwd=self.dir,
                                       env=self.env())
            self._wait_ready()
        except BaseException:
            self.stop()
            raise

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
            try:
                self.cleanup()
            finally:
                shutil.rmtree(self.dir, ignore_errors=True)
                self.dir = None

    def log_text(self):
        """The server's log files and its own output, for failure messages."""
        parts = []
        for name in tuple(self.LOGS) + ("server.out",):
            path = os.path.join(self.dir or "", name)
            if self.dir and os.path.exists(path):
                with open(path, errors="replace") as f:
                    parts.append("--- %s %s\n%s" % (self.NAME, name, f.read()))
        return "\n".join(parts)

    # -- readiness ----------------------------------------------------------

    def _in_ns(self, *argv):
        return subprocess.run(["ip", "netns", "exec", self.netns] + list(argv),
                              capture_output=True, text=True, check=False).stdout

    def ready(self):
        """Whether the server has a UDP socket on port 547 and the interface
        has joined ff02::1:2 (which only a server does in the lab)."""
        sockets = self._in_ns("ss", "-Hnlup", "sport = :547")
        if "pid=%d," % self.pid not in sockets:
            return False
        groups = subprocess.run(["ip", "-n", self.netns, "-6", "maddr", "show", "dev", self.iface],
                                capture_output=True, text=True, check=False).stdout
        return ALL_SERVERS in groups.split()

    def _wait_ready(self):
        deadline = time.monotonic() + START_DEADLINE_S
        while True:
            if self.proc.poll() is not None:
                raise ServerError("%s exited with status %d\n%s"
                                  % (self.NAME, self.proc.returncode, self.log_text()))
            if self.ready():
                return
            if time.monotonic() > deadline:
                raise ServerError("%s did not start listening\n%s" % (self.NAME, self.log_text()))
            time.sleep(0.05)
