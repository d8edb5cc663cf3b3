"""tshark as a second opinion on what pdscout traces and reports.

    cross = CrossCheck(self, self.lab)     # in a LabTestCase method
    run = cross.run(["-p", "::/60"])        # pdscout on the client veth, captured
    ...                                     # the test's own checks of run
    cross.verify()                          # one tshark pass over every run

Each run is captured by tcpdump in the client namespace. verify() decodes all
captures with tshark (-T json -x, which gives every field's bytes and place)
and checks, for each run:
  - tshark decoded every byte of every DHCPv6 message as some field (tshark
    4.0 stops at an option whose length overruns the message without saying
    so, so a silent stop shows as bytes no field covers);
  - tshark flags nothing in the SOLICIT: no malformed packet, no expert note;
  - the SOLICIT traced as "sent message" and each ADVERTISE traced as
    "received message" (paired with the captured ADVERTISEs for the run's
    transaction ID in the order they arrived) agree with tshark field by
    field: message type, transaction ID, and every option in order, with its
    code and each value the trace prints (DUIDs, requested option codes,
    elapsed time, preference, IAID/T1/T2, prefixes and lifetimes, status
    codes and messages, DNS servers, domain lists);
  - each report line agrees with the IA Prefixes of the first IA_PD of the
    reported ADVERTISE (the last one traced, or with -s the first captured
    one that holds a prefix); of an anonymised prefix only the length.

Where the two decoders legitimately differ, the texts are brought together as
EXPECTED_DIFFERENCES says, and verify() counts how often each applied.
"""

import collections
import ipaddress
import json
import os
import re
import signal
import struct
import subprocess
import sys
import time

# Each entry: a name used in counts, and why the texts differ.
EXPECTED_DIFFERENCES = {
    "option names": "the two decoders name options in their own words (the trace "
                    "'DNS', tshark 'DNS recursive name server'; tshark names vendor "
                    "sub-options by the vendor's registry, the trace from the one "
                    "option-code table), so options are matched by code",
    "root dot": "tshark ends each domain name with the root's dot ('example.com.'); "
                "the trace leaves it out",
    "empty status message": "tshark shows no message field for a Status Code without "
                            "text; the trace shows 'Message='",
    "duid time": "tshark shows a DUID-LLT's time as a date; the trace shows the count "
                 "of seconds since 2000, compared with the option's raw bytes",
    "durations": "tshark shows times as counts (seconds; hundredths for the elapsed "
                 "time), the trace as duration text such as 1h0m0s; tshark's counts "
                 "are written as duration text to compare",
    "hex forms": "tshark shows an IAID as bare hex digits, the trace with 0x",
}

MESSAGE_TYPES = {"SOLICIT": 1, "ADVERTISE": 2}
# The options the four real servers and the probe send, by the trace's names.
OPTION_CODES = {
    "Client ID": 1, "Server ID": 2, "Requested Options": 6, "Preference": 7,
    "Elapsed Time": 8, "Status Code": 13, "DNS": 23, "Domain Search List": 24,
    "IAPD": 25, "IA Prefix": 26,
}
HW_TYPES = {"Ethernet": 1}
CLIENT_PORT, SERVER_PORT = 546, 547

TRACE_START = re.compile(r"^\[dhcpv6\] \d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} "
                         r"(sent|received) message: Message\{$")
REPORT_LINE = re.compile(r"^\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} "
                         r"got a prefix = (\S+) \(pttl=(\S+),vttl=(\S+)\)$")


# ---- duration text ---------------------------------------------------------

def _number(whole, frac, digits):
    text = str(whole)
    if frac:
        text += "." + str(frac).rjust(digits, "0").rstrip("0")
    return text


def duration_text(ns):
    """The probe's text for a span of ns nanoseconds (1h0m0s, 1.5s, 10ms)."""
    if ns == 0:
        return "0s"
    if ns < 0:
        return "-" + duration_text(-ns)
    if ns < 1_000_000_000:
        if ns >= 1_000_000:
            return _number(ns // 1_000_000, ns % 1_000_000, 6) + "ms"
        if ns >= 1000:
            return _number(ns // 1000, ns % 1000, 3) + "\u00b5s"
        return "%dns" % ns
    s, frac = divmod(ns, 1_000_000_000)
    text = _number(s % 60, frac, 9) + "s"
    if s >= 60:
        text = "%dm" % (s // 60 % 60) + text
    if s >= 3600:
        text = "%dh" % (s // 3600) + text
    return text


def seconds_text(count):
    return duration_text(int(count) * 1_000_000_000)


# ---- the probe's trace -----------------------------------------------------

class TracedOption:
    def __init__(self, code, name, value, children=()):
        self.code = code          # from the trace's name
        self.name = name
        self.value = value        # the text after "Name: ", children left out
        self.children = list(children)


class TracedMessage:
    def __init__(self, label, type_name, xid, options):
        self.label = label        # "sent" or "received"
        self.type_name = type_name
        self.xid = xid            # "0x" and six hex digits
        self.options = options


def _traced_option(line):
    name, _, value = line.partition(": ")
    if name not in OPTION_CODES:
        raise ValueError("the cross-check knows no option named %r (trace line %r)"
                         % (name, line))
    return TracedOption(OPTION_CODES[name], name, value)


def parse_trace(text):
    """The messages in pdscout's diagnostic stream, in order."""
    lines = text.splitlines()
    messages = []
    i = 0
    while i < len(lines):
        m = TRACE_START.match(lines[i])
        i += 1
        if not m:
            continue
        body = []
        while i < len(lines) and lines[i] != "}":
            body.append(lines[i])
            i += 1
        i += 1
        type_name = body[0].removeprefix("  MessageType=")
        xid = body[1].removeprefix("  TransactionID=")
        if body[2] != "  Options: [" or body[-1] != "  ]":
            raise ValueError("unexpected trace layout: %r" % body)
        options = []
        for line in body[3:-1]:
            if line.startswith("      "):          # inside an IAPD
                options[-1].children.append(_traced_option(line.strip()))
            elif line == "    ]":                  # end of an IAPD
                continue
            else:
                options.append(_traced_option(line.strip()))
        messages.append(TracedMessage(m.group(1), type_name, xid, options))
    return messages


def parse_report(text):
    """(prefix text, pttl, vttl) of each report line."""
    return [m.groups() for m in map(REPORT_LINE.match, text.splitlines()) if m]


# ---- tshark's decoding -----------------------------------------------------

def _is_tree(value):
    return isinstance(value, list) and all(isinstance(p, tuple) for p in value)


class WireOption:
    """One option as tshark decoded it: its fields (name -> list of (shown
    value, raw hex)) and its nested options."""

    def __init__(self, pairs):
        self.fields = collections.defaultdict(list)
        self.children = []
        self._walk(pairs)
        self.code = int(self.fields["dhcpv6.option.type"][0][0])

    def _walk(self, pairs):
        raws = {}
        for key, value in pairs:
            if key == "dhcpv6.option.type_str_tree":
                self.children.append(WireOption(value))
            elif key in ("dhcpv6.option.type_str", "dhcpv6.option.type_str_raw"):
                continue
            elif key.endswith("_raw"):
                raws[key[:-4]] = value[0]
            elif _is_tree(value):            # a field's subtree or a text node
                self._walk(value)
            else:
                self.fields[key].append((value, raws.pop(key, None)))

    def values(self, field):
        return [v for v, _ in self.fields.get(field, [])]

    def value(self, field, default=None):
        got = self.values(field)
        return got[0] if got else default

    def raw(self, field):
        got = self.fields.get(field)
        return got[0][1] if got else None


class WireMessage:
    def __init__(self, layers):
        self.layers = layers
        d = dict(layers)
        udp = dict(d.get("udp", []))
        self.src_port = int(udp.get("udp.srcport", 0))
        self.dst_port = int(udp.get("udp.dstport", 0))
        self.dhcp = d.get("dhcpv6")
        raw = d.get("dhcpv6_raw")
        self.offset, self.length = (raw[1], raw[2]) if raw else (0, 0)
        fields = dict(self.dhcp or [])
        self.type = int(fields.get("dhcpv6.msgtype", -1))
        self.xid = "0x" + fields.get("dhcpv6.xid_raw", ["??????"])[0]
        self.options = [WireOption(v) for k, v in (self.dhcp or [])
                        if k == "dhcpv6.option.type_str_tree"]

    def uncovered(self):
        """Byte offsets of the message that no field of tshark's tree covers
        (fields with a subtree count through their subtrees only)."""
        covered = set()

        def walk(pairs):
            for i, (key, value) in enumerate(pairs):
                if key.endswith("_raw"):
                    base = key[:-4]
                    has_tree = any(k == base + "_tree" for k, _ in pairs[i + 1:i + 3])
                    if not has_tree:
                        covered.update(range(value[1], value[1] + value[2]))
                elif _is_tree(value):
                    walk(value)

        walk(self.dhcp or [])
        return sorted(set(range(self.offset, self.offset + self.length)) - covered)

    def flags(self):
        """tshark's malformed-packet and expert notes anywhere in the packet."""
        found = []

        def walk(pairs):
            for key, value in pairs:
                if key.startswith("_ws.malformed") or key.startswith("_ws.expert"):
                    found.append("%s: %s" % (key, value))
                elif _is_tree(value):
                    walk(value)

        walk(self.layers)
        return found


def tshark_messages(pcap_path):
    """Every packet of a capture file as tshark decodes it, in order."""
    out = subprocess.run(["tshark", "-n", "-r", pcap_path, "-T", "json", "-x"],
                         capture_output=True, text=True, check=False)
    if out.returncode != 0:
        raise AssertionError("tshark failed on %s: %s" % (pcap_path, out.stderr))
    packets = json.loads(out.stdout, object_pairs_hook=list)
    return [WireMessage(dict(dict(p)["_source"])["layers"]) for p in packets]


# ---- capture files ---------------------------------------------------------

def pcap_records(data):
    """The global header and the records of a classic pcap file's bytes."""
    if len(data) < 24:
        return data, []
    order = "<" if data[:4] in (b"\xd4\xc3\xb2\xa1", b"\x4d\x3c\xb2\xa1") else ">"
    records, at = [], 24
    while at + 16 <= len(data):
        length = struct.unpack(order + "I", data[at + 8:at + 12])[0]
        if at + 16 + length > len(data):
            break
        records.append(data[at:at + 16 + length])
        at += 16 + length
    return data[:24], records


class Capture:
    """tcpdump on the client veth, writing DHCPv6 datagrams to a file."""

    def __init__(self, lab_, path):
        self.lab = lab_
        self.path = path
        self.proc = None

    def start(self):
        # -Z root: keep writing into the lab's folder, which only root can;
        # --immediate-mode and -U: every packet is in the file as soon as it
        # has been seen, so stop() can wait for what it expects.
        self.proc = self.lab.popen(
            self.lab.client_ns,
            ["tcpdump", "-Z", "root", "-n", "-U", "--immediate-mode", "-i", self.lab.client_if,
             "-w", self.path, "udp port %d or udp port %d" % (CLIENT_PORT, SERVER_PORT)],
            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        line = self.proc.stderr.readline()
        if "listening on" not in line:
            self.proc.wait()
            raise AssertionError("tcpdump did not start: " + line + self.proc.stderr.read())

    def records(self):
        try:
            with open(self.path, "rb") as f:
                return pcap_records(f.read())
        except FileNotFoundError:
            return b"", []

    def stop(self, want_packets, timeout=3.0):
        """Ends tcpdump once the file holds want_packets packets (or after
        timeout seconds); returns the file's header and records."""
        deadline = time.monotonic() + timeout
        while len(self.records()[1]) < want_packets and time.monotonic() < deadline:
            time.sleep(0.02)
        self.proc.send_signal(signal.SIGINT)
        self.proc.communicate(timeout=10)
        return self.records()


# ---- the cross-check -------------------------------------------------------

class _Run:
    def __init__(self, label, run, records, anonymised):
        self.label = label
        self.run = run
        self.records = records
        self.anonymised = anonymised
        self.packets = []


class CrossCheck:
    """Captured runs of one test, checked against tshark together. Without
    a lab, runs are given to add() and captures written into folder."""

    def __init__(self, test, lab_=None, folder=None):
        self.test = test
        self.lab = lab_
        self.folder = folder or lab_.tmpdir
        self.runs = []
        self.header = None
        self.compared = 0
        self.expected = collections.Counter()
        self.problems = []

    def run(self, args, runner=None, anonymised=False):
        """Runs pdscout with args and the client interface (or runner(argv),
        which returns an object with stderr and returncode) under a capture,
        and keeps it for verify(). anonymised: the run's -a hides parts of
        the report's prefixes, so only their lengths are compared."""
        argv = list(args) + [self.lab.client_if]
        capture = Capture(self.lab, os.path.join(self.folder, "capture-%d.pcap" % len(self.runs)))
        capture.start()
        run = None
        try:
            run = (runner or self.lab.run_pdscout)(argv)
        finally:
            # What the run shows must be on the wire before the capture ends:
            # the SOLICIT and each traced ADVERTISE, or with -s the one
            # behind a report or fatal line.
            text = run.stderr if run is not None else ""
            traced = sum(m.label == "received" for m in parse_trace(text))
            answered = bool(re.search(r"got a prefix|no prefix found|no IAPD found", text))
            header, records = capture.stop(1 + max(traced, answered))
        self.add(" ".join(argv), run, header, records, anonymised)
        return run

    def add(self, label, run, header, records, anonymised=False):
        """Keeps a run (an object with stderr) and the pcap header and
        records of its capture."""
        if header and self.header is None:
            self.header = header
        self.runs.append(_Run(label, run, records, anonymised))

    def check(self):
        """Checks every run kept so far with one tshark pass; returns the
        number of fields compared and the disagreements found."""
        runs, self.runs = self.runs, []
        self.compared, self.problems = 0, []
        self.expected.clear()
        if not runs:
            return 0, []
        merged = os.path.join(self.folder, "captures.pcap")
        with open(merged, "wb") as f:
            f.write(self.header or b"")
            for r in runs:
                f.writelines(r.records)
        packets = tshark_messages(merged)
        if len(packets) != sum(len(r.records) for r in runs):
            return 0, ["tshark decoded %d packets of %d"
                       % (len(packets), sum(len(r.records) for r in runs))]
        at = 0
        for r in runs:
            r.packets = packets[at:at + len(r.records)]
            at += len(r.records)
            self._check_run(r)
        return self.compared, self.problems

    def verify(self):
        """check(), failing the test with every disagreement found; returns
        the number of fields compared."""
        compared, problems = self.check()
        if problems:
            self.test.fail("tshark disagrees:\n" + "\n".join(problems))
        print("tshark cross-check: %d fields agree (expected differences: %s)"
              % (compared, ", ".join("%s %d" % kv for kv in sorted(self.expected.items()))
                 or "none"), file=sys.stderr)
        return compared

    # -- one run -------------------------------------------------------------

    def _problem(self, r, text):
        self.problems.append("[pdscout %s] %s" % (r.label, text))

    def _same(self, r, where, traced, wire, expected=None):
        """One field compared; expected names the EXPECTED_DIFFERENCES entry
        that brought wire's text to the trace's form, if any did."""
        self.compared += 1
        if traced != wire:
            self._problem(r, "%s: trace %r, tshark %r" % (where, traced, wire))
        elif expected:
            self.expected[expected] += 1

    def _check_run(self, r):
        for p in r.packets:
            if p.dhcp is None:
                self._problem(r, "a captured datagram tshark did not decode as DHCPv6")
                continue
            missing = p.uncovered()
            if missing:
                self._problem(r, "message type %d: bytes %d..%d of the packet are in no "
                              "field of tshark's tree" % (p.type, missing[0], missing[-1]))
        messages = [p for p in r.packets if p.dhcp is not None]
        solicits = [p for p in messages if p.type == 1 and p.src_port == CLIENT_PORT]
        if len(solicits) != 1:
            self._problem(r, "%d SOLICITs captured, not 1" % len(solicits))
            return
        solicit = solicits[0]
        for flag in solicit.flags():
            self._problem(r, "tshark flags the SOLICIT: " + flag)
        advertises = [p for p in messages
                      if p.type == 2 and p.dst_port == CLIENT_PORT and p.xid == solicit.xid]

        traced = parse_trace(r.run.stderr)
        sent = [m for m in traced if m.label == "sent"]
        received = [m for m in traced if m.label == "received"]
        if sent:
            self._message(r, sent[0], solicit)
        if len(received) > len(advertises):
            self._problem(r, "%d ADVERTISEs traced, %d captured"
                          % (len(received), len(advertises)))
        for m, p in zip(received, advertises):
            self._message(r, m, p)

        report = parse_report(r.run.stderr)
        if not report:
            return
        if received:
            # The last ADVERTISE traced is the one reported.
            candidates = advertises[len(received) - 1:len(received)]
        else:
            # With -s: the first one captured that holds a prefix.
            candidates = [p for p in advertises
                          if any(o.code == 25 and any(c.code == 26 for c in o.children)
                                 for o in p.options)]
        if not candidates:
            self._problem(r, "a report without a captured ADVERTISE")
        else:
            self._report(r, report, candidates[0], r.anonymised)

    def _message(self, r, m, p):
        where = "%s message" % m.label
        self._same(r, where + " type", MESSAGE_TYPES.get(m.type_name, m.type_name), p.type)
        self._same(r, where + " transaction ID", m.xid, p.xid)
        self._options(r, where, m.options, p.options)

    def _options(self, r, where, traced, wire):
        codes = [o.code for o in traced]
        self._same(r, where + " option codes", codes, [o.code for o in wire])
        if codes == [o.code for o in wire]:
            self.expected["option names"] += len(codes)
        for t, w in zip(traced, wire):
            if t.code == w.code:
                self._option(r, "%s, %s" % (where, t.name), t, w)

    def _option(self, r, where, t, w):
        code, text = t.code, t.value
        if code in (1, 2):
            self._duid(r, where, text, w)
        elif code == 6:
            names = text.split(", ") if text else []
            self._same(r, where, [OPTION_CODES.get(n, n) for n in names],
                       [int(v) for v in w.values("dhcpv6.requested_option_code")])
        elif code == 7:
            self._same(r, where, text, "[%s]" % w.value("dhcpv6.option_preference"))
        elif code == 8:
            hundredths = int(w.value("dhcpv6.elapsed_time"))
            self._same(r, where, text, duration_text(hundredths * 10_000_000), "durations")
        elif code == 13:
            self._status(r, where, text, w)
        elif code == 23:
            self._same(r, where, [str(ipaddress.ip_address(a)) for a in text[1:-1].split()],
                       [str(ipaddress.ip_address(a)) for a in w.values("dhcpv6.dns_server")])
        elif code == 24:
            self._same(r, where, text, "[%s]" % " ".join(
                n.removesuffix(".") for n in w.values("dhcpv6.search_list_entry")), "root dot")
        elif code == 25:
            m = re.fullmatch(r"IAID=(0x[0-9a-f]{8}) T1=(\S+) T2=(\S+) Options=\[\]?", text)
            if not m:
                self._problem(r, "%s: unexpected text %r" % (where, text))
                return
            self._same(r, where + " IAID", m.group(1), "0x" + w.value("dhcpv6.iaid"),
                       "hex forms")
            self._same(r, where + " T1", m.group(2), seconds_text(w.value("dhcpv6.iaid.t1")),
                       "durations")
            self._same(r, where + " T2", m.group(3), seconds_text(w.value("dhcpv6.iaid.t2")),
                       "durations")
            self._options(r, where, t.children, w.children)
        elif code == 26:
            self._prefix(r, where, text, w)
        else:
            self._problem(r, "%s: no comparison for option %d" % (where, code))

    def _duid(self, r, where, text, w):
        m = re.fullmatch(r"DUID-(LLT|LL)\{HWType=(\S+) HWAddr=(\S+)(?: Time=(\d+))?\}", text)
        if not m:
            self._problem(r, "%s: no comparison for %r" % (where, text))
            return
        kind, hw_type, hw_addr, t = m.groups()
        prefix = "dhcpv6.duidllt" if kind == "LLT" else "dhcpv6.duidll"
        self._same(r, where + " DUID type", {"LLT": 1, "LL": 3}[kind],
                   int(w.value("dhcpv6.duid.type", -1)))
        self._same(r, where + " hardware type", HW_TYPES.get(hw_type, hw_type),
                   int(w.value(prefix + ".hwtype", -1)))
        self._same(r, where + " hardware address", hw_addr,
                   w.value(prefix + ".link_layer_addr"))
        if kind == "LLT":
            raw = w.raw("dhcpv6.duidllt.time")
            self._same(r, where + " time", int(t), int(raw, 16) if raw else None, "duid time")

    def _status(self, r, where, text, w):
        m = re.fullmatch(r"\{Code=.* \((\d+)\); Message=(.*)\}", text)
        if not m:
            self._problem(r, "%s: unexpected text %r" % (where, text))
            return
        self._same(r, where + " code", int(m.group(1)), int(w.value("dhcpv6.status_code", -1)))
        message = w.value("dhcpv6.status_msg")
        self._same(r, where + " message", m.group(2), message or "",
                   "empty status message" if message is None else None)

    def _prefix(self, r, where, text, w):
        m = re.fullmatch(r"\{PreferredLifetime=(\S+), ValidLifetime=(\S+), "
                         r"Prefix=(\S+), Options=\{\[(.*)\]\}\}", text)
        if not m:
            self._problem(r, "%s: unexpected text %r" % (where, text))
            return
        self._same(r, where + " preferred lifetime", m.group(1),
                   seconds_text(w.value("dhcpv6.iaprefix.pref_lifetime")), "durations")
        self._same(r, where + " valid lifetime", m.group(2),
                   seconds_text(w.value("dhcpv6.iaprefix.valid_lifetime")), "durations")
        self._same(r, where + " prefix", _net(m.group(3)), _wire_net(w))
        # The probe writes an IA Prefix's own options on its line; the real
        # servers send none there.
        self._same(r, where + " options", m.group(4), "" if not w.children else "(some)")

    def _report(self, r, report, p, anonymised):
        ia_pd = next((o for o in p.options if o.code == 25), None)
        prefixes = [c for c in (ia_pd.children if ia_pd else []) if c.code == 26]
        self._same(r, "report lines", len(report), len(prefixes))
        for (net, pttl, vttl), w in zip(report, prefixes):
            if anonymised:   # the length alone is shown whole
                self._same(r, "report prefix length", net.rpartition("/")[2],
                           w.value("dhcpv6.iaprefix.pref_len"))
            else:
                self._same(r, "report prefix", _net(net), _wire_net(w))
            self._same(r, "report pttl", pttl,
                       seconds_text(w.value("dhcpv6.iaprefix.pref_lifetime")), "durations")
            self._same(r, "report vttl", vttl,
                       seconds_text(w.value("dhcpv6.iaprefix.valid_lifetime")), "durations")


def _net(text):
    address, _, length = text.partition("/")
    return "%s/%s" % (ipaddress.ip_address(address), length)


def _wire_net(w):
    return "%s/%s" % (ipaddress.ip_address(w.value("dhcpv6.iaprefix.pref_addr")),
                      w.value("dhcpv6.iaprefix.pref_len"))
