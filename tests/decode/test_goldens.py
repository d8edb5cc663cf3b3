#!/usr/bin/python3
"""pdscout-decode over the capture fixtures, against hand-checked goldens.

    PYTHONPATH=lab /usr/bin/python3 tests/decode/test_goldens.py PATH_OF_PDSCOUT_DECODE [--update]

Each fixture in fixtures/ is decoded three ways: text (goldens/NAME.txt), the
summary alone (-s, goldens/NAME.summary.txt) and JSON lines (-json,
goldens/NAME.jsonl). --update rewrites the goldens from the program's output;
read every changed line before committing them. Also checks the command line's
fatal lines and exit statuses for bad input, and that the program reads its
input confined.
"""

import os
import re
import subprocess
import sys
import tempfile
import unittest

from proc_status import NO_CAPABILITIES, wait_for_filter

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "fixtures")
GOLDENS = os.path.join(HERE, "goldens")
DECODE = ""
UPDATE = False

MODES = (("txt", []), ("summary.txt", ["-s"]), ("jsonl", ["-json"]))
LOG_DATE = re.compile(r"^\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} ")


def run(args, stdin=None):
    return subprocess.run([DECODE] + args, input=stdin, capture_output=True, timeout=60)


def fatal_text(stderr):
    """The fatal line without its date and time."""
    lines = stderr.decode().splitlines()
    assert len(lines) == 1 and LOG_DATE.match(lines[0]), stderr
    return LOG_DATE.sub("", lines[0])


class Goldens(unittest.TestCase):
    def test_fixtures(self):
        names = sorted(os.listdir(FIXTURES))
        self.assertGreaterEqual(len(names), 9)
        for name in names:
            for suffix, flags in MODES:
                with self.subTest(fixture=name, mode=suffix):
                    r = run(flags + [os.path.join("fixtures", name)])
                    want_status = 1 if name == "truncated.pcap" else 0
                    self.assertEqual(r.returncode, want_status, r.stderr)
                    golden = os.path.join(GOLDENS, name + "." + suffix)
                    if UPDATE:
                        with open(golden, "wb") as f:
                            f.write(r.stdout)
                        continue
                    with open(golden, "rb") as f:
                        self.assertEqual(r.stdout.decode(), f.read().decode())
                    if want_status:
                        self.assertEqual(
                            fatal_text(r.stderr),
                            "fixtures/truncated.pcap: capture ends inside frame 4 at byte 575: "
                            "truncated dump file; tried to read 184 captured bytes, only got 20")
                    else:
                        self.assertEqual(r.stderr, b"")

    def test_standard_input_read_confined(self):
        # All but the last bytes go in first: the program opens the capture,
        # confines itself and waits in a read of standard input, where its
        # privileges are looked at; then the rest, and the output is whole.
        with open(os.path.join(FIXTURES, "kea_exchange.pcapng"), "rb") as f:
            capture = f.read()
        p = subprocess.Popen([DECODE, "-"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE)
        try:
            p.stdin.write(capture[:-40])
            p.stdin.flush()
            state = wait_for_filter(p)
            out, err = p.communicate(capture[-40:], timeout=60)
        finally:
            p.kill()
        self.assertEqual(state["NoNewPrivs"], "1", state)
        caps = ["CapInh", "CapPrm", "CapEff", "CapAmb"]
        if os.geteuid() == 0:
            caps.append("CapBnd")  # emptying the bounding set takes root
        for cap in caps:
            self.assertEqual(state[cap], NO_CAPABILITIES, (cap, state))
        self.assertEqual(p.returncode, 0, err)
        with open(os.path.join(GOLDENS, "kea_exchange.pcapng.txt"), "rb") as f:
            self.assertEqual(out, f.read())

    def test_bad_input(self):
        with tempfile.TemporaryDirectory() as tmp:
            text = os.path.join(tmp, "notes.txt")
            with open(text, "w") as f:
                f.write("not a capture at all\n")
            short = os.path.join(tmp, "short.pcap")
            with open(os.path.join(FIXTURES, "kea_exchange.pcap"), "rb") as f:
                header = f.read(10)
            with open(short, "wb") as f:
                f.write(header)
            cases = [
                ([os.path.join(tmp, "missing.pcap")],
                 os.path.join(tmp, "missing.pcap") + ": No such file or directory"),
                ([text], text + ": unknown file format"),
                ([short], short + ": truncated dump file; tried to read 24 file header bytes, "
                          "only got 6"),
                (["-c", "0", "x.pcap"], "invalid count for -c: 0 (want a whole number from 1)"),
            ]
            for args, want in cases:
                with self.subTest(args=args):
                    r = run(args)
                    self.assertEqual(r.returncode, 1)
                    self.assertEqual(r.stdout, b"")
                    self.assertEqual(fatal_text(r.stderr), want)
            r = run(["-s", "-"], stdin=header)
            self.assertEqual(r.returncode, 1)
            self.assertEqual(fatal_text(r.stderr), "standard input: truncated dump file; tried "
                                                   "to read 24 file header bytes, only got 6")

    def test_command_line(self):
        r = run([])
        self.assertEqual(r.returncode, 0)
        self.assertTrue(r.stdout.decode().startswith("Usage: " + DECODE + " [options] capture-file\n"))
        self.assertIn(b"  -json\n    \tprint JSON lines instead of text\n", r.stderr)
        r = run(["-i", "lo", "x.pcap"])  # live and a file at once: the usage
        self.assertEqual(r.returncode, 0)
        self.assertIn(b"Usage: ", r.stdout)
        r = run(["-x"])
        self.assertEqual(r.returncode, 2)
        self.assertTrue(r.stderr.decode().startswith(
            "flag provided but not defined: -x\nUsage of " + DECODE + ":\n"))
        r = run(["-v"])
        self.assertEqual((r.returncode, r.stdout), (0, b"version 1.0.4-next\n"))


if __name__ == "__main__":
    DECODE = os.path.abspath(sys.argv[1])
    UPDATE = "--update" in sys.argv
    os.chdir(HERE)
    unittest.main(argv=[sys.argv[0]])
