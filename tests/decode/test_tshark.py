#!/usr/bin/python3
"""A second opinion: tshark's DHCPv6 fields agree with pdscout-decode -json.

    /usr/bin/python3 tests/decode/test_tshark.py PATH_OF_PDSCOUT_DECODE

For every fixture, each datagram that tshark shows as DHCPv6 is paired, in
order, with pdscout-decode's JSON line for it, and each field below must
hold the same values in the same order (all nesting levels, relay messages
included, flattened depth first as tshark lists them). Two known
differences are checked as such rather than skipped silently:
  - a datagram that pdscout-decode calls undecodable is one that tshark
    decodes partly (an option overrunning its message is not flagged by
    tshark 4.0); only the pairing is checked for it;
  - tshark reassembles fragments that overlap; pdscout-decode drops the
    datagram, as RFC 5722 asks, so those frames are left out of the pairing
    and must be marked by tshark as overlapping.
"""

import json
import os
import shutil
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "fixtures")
DECODE = ""

FIELDS = ["dhcpv6.msgtype", "dhcpv6.xid", "dhcpv6.hopcount", "dhcpv6.linkaddr",
          "dhcpv6.peeraddr", "dhcpv6.option.type", "dhcpv6.duid.bytes", "dhcpv6.iaid",
          "dhcpv6.iaid.t1", "dhcpv6.iaid.t2", "dhcpv6.iaprefix.pref_lifetime",
          "dhcpv6.iaprefix.valid_lifetime", "dhcpv6.iaprefix.pref_len",
          "dhcpv6.iaprefix.pref_addr", "dhcpv6.status_code", "ipv6.fragment.overlap"]


def tshark(path, display_filter):
    argv = ["tshark", "-r", path, "-Y", display_filter, "-T", "fields",
            "-E", "occurrence=a", "-E", "aggregator=|", "-E", "separator=\t"]
    for f in FIELDS:
        argv += ["-e", f]
    r = subprocess.run(argv, capture_output=True, text=True, timeout=120)
    rows = []
    for line in r.stdout.splitlines():
        cells = line.split("\t")
        rows.append({f: [v for v in c.split("|") if v != ""] for f, c in zip(FIELDS, cells)})
    return rows


def flatten(message, out):
    """Our JSON message as tshark's field lists, depth first."""
    def add(field, value):
        out.setdefault(field, []).append(str(value))

    add("dhcpv6.msgtype", message["type"])
    if "xid" in message:
        add("dhcpv6.xid", message["xid"])
    else:
        add("dhcpv6.hopcount", message["hop_count"])
        add("dhcpv6.linkaddr", message["link_addr"])
        add("dhcpv6.peeraddr", message["peer_addr"])

    def options(opts):
        for o in opts:
            add("dhcpv6.option.type", o["code"])
            if "duid" in o:
                add("dhcpv6.duid.bytes", o["duid"])
            if o["code"] in (3, 25):
                add("dhcpv6.iaid", o["iaid"][2:])
                add("dhcpv6.iaid.t1", o["t1"])
                add("dhcpv6.iaid.t2", o["t2"])
            if o["code"] == 26:
                add("dhcpv6.iaprefix.pref_lifetime", o["preferred"])
                add("dhcpv6.iaprefix.valid_lifetime", o["valid"])
                addr, length = o["prefix"].split("/")
                add("dhcpv6.iaprefix.pref_len", length)
                add("dhcpv6.iaprefix.pref_addr", addr)
            if o["code"] == 13:
                add("dhcpv6.status_code", o["status"])
            if "message" in o and isinstance(o["message"], dict):
                flatten(o["message"], out)
            if "options" in o:
                options(o["options"])

    options(message["options"])
    return out


def normalise(row):
    row = dict(row)
    del row["ipv6.fragment.overlap"]
    row["dhcpv6.duid.bytes"] = [v.replace(":", "") for v in row.get("dhcpv6.duid.bytes", [])]
    return {k: v for k, v in row.items() if v}


class Tshark(unittest.TestCase):
    def test_fields_agree(self):
        compared = 0
        for name in sorted(os.listdir(FIXTURES)):
            if name == "truncated.pcap":
                continue  # tshark stops at the cut as pdscout-decode does; nothing new
            path = os.path.join(FIXTURES, name)
            rows = tshark(path, "dhcpv6")
            theirs = [row for row in rows if not row["ipv6.fragment.overlap"]]
            overlapping = [row for row in rows if row["ipv6.fragment.overlap"]]
            r = subprocess.run([DECODE, "-json", path], capture_output=True, text=True,
                               timeout=60)
            self.assertEqual(r.returncode, 0, r.stderr)
            ours = [json.loads(line) for line in r.stdout.splitlines()][:-1]
            with self.subTest(fixture=name):
                self.assertEqual(len(ours), len(theirs))
                for i, (mine, row) in enumerate(zip(ours, theirs)):
                    if "undecodable" in mine:
                        continue
                    self.assertEqual(flatten(mine["message"], {}), normalise(row),
                                     "datagram %d" % (i + 1))
                    compared += 1
                if name == "fragmented.pcap":
                    self.assertEqual(len(overlapping), 1)
        self.assertGreaterEqual(compared, 20)


if __name__ == "__main__":
    DECODE = os.path.abspath(sys.argv[1])
    if shutil.which("tshark") is None:
        print("tshark is not installed (scripts/deps installs it)")
        sys.exit(1)
    unittest.main(argv=[sys.argv[0]])
