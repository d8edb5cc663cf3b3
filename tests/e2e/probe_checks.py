"""What more than one end-to-end file checks of a pdscout run: its log
lines, its usage text and failures, the SOLICIT it puts on the wire, datagrams longer
than the probe reads, and its message trace with what changes from run to run masked."""

import re

from responder import advertise, ia_pd, ia_prefix, option, xid

LOG_HEADER = r"\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} "
DUID_EPOCH = 946684800  # 2000-01-01 00:00:00 UTC on the Unix clock
NO_ANSWER = "no matching response packet received"

OPTION_LIST = (
    "  -a string\n"
    "    \tanonymize ip addresses (format = list word indexes to show) (default \"12345678\")\n"
    "  -p string\n"
    "    \task for a specific prefix and/or length (default \"::/64\")\n"
    "  -s\tdont print debug messages\n"
    "  -v\tdisplay version\n")


def log_lines(text):
    """The texts of log lines, with their date and time checked and removed."""
    out = []
    for line in text.splitlines():
        m = re.match(LOG_HEADER + "(.*)$", line)
        out.append(m.group(1) if m else "NO HEADER: " + line)
    return out


# Command lines that end before anything is sent: arguments, exit status and
# the log lines on the diagnostic stream.
FAILURES = [
    (["-v", "a", "b"], 0, []),
    (["nope"], 1, ["interface not found"]),
    (["99"], 1, ["interface index not found"]),
    # The hint is checked before the interface.
    (["-p", "::/129", "nope"], 1, ['ParsePrefix("::/129"): prefix length out of range']),
    (["lo"], 1, ["Sending a DHCPv6-PD Solicit on interface lo",
                 "no matching address found for interface lo"]),
]


def check_failures(test, run, program_path):
    """Runs the failure table, a rejected flag and -v through run(args),
    which returns an object with returncode, stdout and stderr."""
    for args, status, lines in FAILURES:
        with test.subTest(args=args):
            got = run(args)
            test.assertEqual(got.returncode, status, got.stderr)
            test.assertEqual(log_lines(got.stderr), lines)
    got = run(["-x", "lo"])
    test.assertEqual(got.returncode, 2)
    test.assertEqual(got.stderr, "flag provided but not defined: -x\n"
                                 "Usage of %s:\n" % program_path + OPTION_LIST)
    got = run(["-v"])
    test.assertEqual((got.returncode, got.stdout), (0, "version 1.0.4-next\n"))


def check_solicit(test, lab, got, before, after):
    """Checks the one SOLICIT the responder received (got), sent between the
    DUID times before and after, byte for byte; returns its bytes."""
    test.assertEqual(got.destination, "ff02::1:2")
    # From the link-local address and the client port.
    test.assertEqual(got.source[0].split("%")[0], lab.client_ll)
    test.assertEqual(got.source[1], 546)

    s = got.data
    test.assertEqual(len(s), 81)
    duid_time = int.from_bytes(s[12:16], "big")
    test.assertTrue(before - 1 <= duid_time <= after + 1,
                    "DUID time %d not in [%d, %d]" % (duid_time, before, after))
    expected = (
        bytes.fromhex("01") + xid(s)
        + bytes.fromhex("0001 000e  0001 0001") + s[12:16] + lab.client_mac
        + bytes.fromhex("0006 0004  0017 0018"
                        "0008 0002  0000"
                        "0019 0029  01000000 00000000 00000000"
                        "001a 0019  00000000 00000000 40"
                        "00000000 00000000 00000000 00000000"))
    test.assertEqual(s.hex(), expected.hex())
    return s


# The probe reads at most this many bytes of a datagram.
READ_SIZE = 1500

# The offer that follows an oversized datagram, and its report line.
OFFER_4200 = "got a prefix = 2001:db8:1200:4200::/56 (pttl=1h0m0s,vttl=2h0m0s)"


def offer_4200(solicit):
    """A valid 81-byte ADVERTISE offering 2001:db8:1200:4200::/56."""
    return advertise(solicit, [ia_pd(b"\x01\x00\x00\x00", 1800, 2880,
                                     [ia_prefix(3600, 7200, 56, "2001:db8:1200:4200::")])])


def filler(size):
    """An option of code 200 (no kind of its own) of `size` bytes on the
    wire, header included."""
    return option(200, bytes(size - 4))


def cut_bad_offer(solicit):
    """A 1501-byte ADVERTISE whose first 1500 bytes are whole options, an
    IA_PD offering 2001:db8:bad::/48 among them, and whose last byte is left
    over: undecodable, but its first 1500 bytes alone decode."""
    head = advertise(solicit, [ia_pd(b"\x01\x00\x00\x00", 0, 0,
                                     [ia_prefix(3600, 7200, 48, "2001:db8:bad::")])])
    return head + filler(READ_SIZE - len(head)) + b"\x00"


# The trace compared whole: each pattern's matches, which change from run to
# run, replaced by a fixed text (the date and time of each log line, the
# transaction ID, and inside DUID-LLTs the hardware address and the time).
MASKS = (
    (re.compile(r"(?m)^(\[dhcpv6\] )?\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} "), r"\1DATE TIME "),
    (re.compile(r"(?m)^  TransactionID=0x[0-9a-f]{6}$"), "  TransactionID=0xXXXXXX"),
    (re.compile(r"DUID-LLT\{HWType=Ethernet HWAddr=[0-9a-f]{2}(?::[0-9a-f]{2}){5} Time=\d+\}"),
     "DUID-LLT{HWType=Ethernet HWAddr=MAC Time=TIME}"),
)

CLIENT_DUID = "DUID-LLT{HWType=Ethernet HWAddr=MAC Time=TIME}"


def masked(text):
    for pattern, replacement in MASKS:
        text = pattern.sub(replacement, text)
    return text


def sent_solicit(prefix="::/64"):
    return """\
[dhcpv6] DATE TIME sent message: Message{
  MessageType=SOLICIT
  TransactionID=0xXXXXXX
  Options: [
    Client ID: %s
    Requested Options: DNS, Domain Search List
    Elapsed Time: 0s
    IAPD: IAID=0x01000000 T1=0s T2=0s Options=[
      IA Prefix: {PreferredLifetime=0s, ValidLifetime=0s, Prefix=%s, Options={[]}}
    ]
  ]
}
""" % (CLIENT_DUID, prefix)
