#!/usr/bin/python3
"""pdscout-decode against tshark on one generated capture.

    decode_bench.py PDSCOUT_DECODE MESSAGES [--no-tshark]

Writes a pcap of MESSAGES DHCPv6 messages (default mix below), decodes it with
pdscout-decode in text, JSON and summary-only mode (output to /dev/null) and
with tshark (-V -Y dhcpv6, and -T json -Y dhcpv6), and prints each one's
message rate and peak RSS (GNU time). tshark reads a 100,000-message prefix
of the same stream (its rate does not depend on the length, and the full
file would take it many minutes). The last line is machine-readable:
    RESULT text=R json=R summary=R tshark_v=R tshark_json=R rss_kib=N
(messages per CPU second; rss is pdscout-decode's largest over its three runs).

The mix is a busy broadband gateway's: of every 100 messages, 60 are direct
Kea exchanges (SOLICIT, ADVERTISE, REQUEST, REPLY from the lab fixture, each
client with its own DUID and transaction IDs), 39 are the same exchanges
relayed two levels deep in 802.1Q frames, and 1 is undecodable (an option
that overruns its message).
"""

import os
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "..", "tests", "decode", "fixtures")


def frames(path):
    data = open(path, "rb").read()
    pos, out = 24, []
    while pos + 16 <= len(data):
        caplen = struct.unpack("<I", data[pos + 8:pos + 12])[0]
        out.append(data[pos + 16:pos + 16 + caplen])
        pos += 16 + caplen
    return out


def templates():
    """The Kea exchange (four frames), the relayed SOLICIT and ADVERTISE, and
    the malformed datagram, from the decoder's fixtures."""
    kea = frames(os.path.join(FIXTURES, "kea_exchange.pcap"))[:4]
    relayed = frames(os.path.join(FIXTURES, "relayed.pcap"))
    malformed = frames(os.path.join(FIXTURES, "malformed.pcap"))[0]
    return kea, relayed, malformed


def write_capture(path, count):
    kea, relayed, malformed = templates()
    kea_mac = kea[0][6:12]            # the client's Ethernet source is the MAC in its DUID
    kea_xids = [f[62 + 1:62 + 4] for f in kea]  # Ethernet 14 + IPv6 40 + UDP 8
    relay_mac = bytes.fromhex("020000000001")
    with open(path, "wb") as out:
        out.write(struct.pack("<IHHiIII", 0xa1b2c3d4, 2, 4, 0, 0, 65535, 1))
        t = 1_700_000_000.0
        written = 0
        client = 0
        buf = bytearray()
        while written < count:
            client += 1
            cmac = struct.pack(">HI", 0x0200, client)
            if client % 32 == 0:
                batch = [malformed]  # batches average 3.2 messages: 1 in 100 messages
            elif client % 5 < 3:
                batch = []
                for f, xid in zip(kea, kea_xids):
                    g = f.replace(kea_mac, cmac).replace(xid, struct.pack(">I", client)[1:])
                    batch.append(g)
            else:
                batch = [f.replace(relay_mac, cmac) for f in relayed]
                batch = [f.replace(b"\x00\xa1\xb2", struct.pack(">I", client)[1:]) for f in batch]
            for f in batch:
                if written >= count:
                    break
                t += 0.0005
                sec = int(t)
                buf += struct.pack("<IIII", sec, int((t - sec) * 1e6), len(f), len(f)) + f
                written += 1
            if len(buf) > 1 << 20:
                out.write(buf)
                buf.clear()
        out.write(buf)


def measure(argv, stdout=subprocess.DEVNULL):
    """CPU time (user and system) and peak RSS: on a shared machine the wall
    time mostly measures the other users."""
    r = subprocess.run(["/usr/bin/time", "-f", "%U %S %M"] + argv, stdout=stdout,
                       stderr=subprocess.PIPE, text=True)
    if r.returncode != 0:
        raise SystemExit("%s failed: %s" % (argv[0], r.stderr[-2000:]))
    user, system, rss = r.stderr.strip().splitlines()[-1].split()
    return max(float(user) + float(system), 0.01), int(rss)


def main():
    decode = os.path.abspath(sys.argv[1])
    count = int(sys.argv[2])
    with_tshark = "--no-tshark" not in sys.argv
    with tempfile.TemporaryDirectory() as tmp:
        big = os.path.join(tmp, "big.pcap")
        write_capture(big, count)
        print("capture: %d messages, %.1f MiB" % (count, os.path.getsize(big) / 2**20))
        rates, rss = {}, 0
        for name, flags in (("text", []), ("json", ["-json"]), ("summary", ["-s"])):
            elapsed, kib = measure([decode] + flags + [big])
            rates[name] = count / elapsed
            rss = max(rss, kib)
            print("pdscout-decode %-8s %10.0f messages/s  peak RSS %6d KiB" % (name, rates[name], kib))
        if with_tshark:
            small = os.path.join(tmp, "small.pcap")
            n = min(count, 100_000)
            write_capture(small, n)
            for name, flags in (("tshark_v", ["-V"]), ("tshark_json", ["-T", "json"])):
                elapsed, kib = measure(["tshark", "-n", "-r", small, "-Y", "dhcpv6"] + flags)
                rates[name] = n / elapsed
                print("tshark %-16s %10.0f messages/s  peak RSS %6d KiB" % (" ".join(flags), rates[name], kib))
        print("RESULT " + " ".join("%s=%.0f" % kv for kv in rates.items()) + " rss_kib=%d" % rss)


if __name__ == "__main__":
    main()
