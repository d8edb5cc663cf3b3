#!/usr/bin/env python3
"""Writes the seed corpus of every fuzz target into fuzz/corpus/<target>/.

The seeds are small real messages (a Kea ADVERTISE, the probe's own SOLICIT,
two heavy synthetic messages, relay nesting) and one example of every option
kind and DHCPv4 value kind, so the fuzzer starts from inputs that reach deep
into each decoder. Run it again after changing it; the files are checked in.
"""
import pathlib
import struct
import sys

HERE = pathlib.Path(__file__).resolve().parent
CORPUS = HERE / "corpus"

# Two real-world messages and their relayed form, as hex (lab captures and
# synthetic heavy messages).
KEA_ADVERTISE = bytes.fromhex(
    "02b7f3b20001000e0001000132b5efdd0200000000020002000e0001000132b5efd902"
    "00000000010017001020010db80000000000000000000000530018000d076578616d70"
    "6c6503636f6d0000190029010000000000070800000b40001a001900000e1000001c20"
    "3820010db81200c9000000000000000000")


def hx(text):
    return bytes.fromhex("".join(text.split()))


def opt(code, data):
    return struct.pack(">HH", code, len(data)) + data


def msg(mtype, options, xid=b"\x12\x34\x56"):
    return bytes([mtype]) + xid + b"".join(options)


def relay(mtype, hops, options, link=bytes(16), peer=hx("fe80 0000 0000 0000 0000 0000 0000 0001")):
    return bytes([mtype, hops]) + link + peer + b"".join(options)


ADDR1 = hx("2001 0db8 0000 0000 0000 0000 0000 0001")
ADDR2 = hx("2001 0db8 0000 0000 0000 0000 0000 0002")

SOLICIT = msg(1, [
    opt(1, hx("0001 0001 2d5e 1f00 0200 0000 0001")),
    opt(6, hx("0017 0018")),
    opt(8, hx("0000")),
    opt(25, hx("01000000 00000000 00000000") +
        opt(26, hx("00000000 00000000 40") + bytes(16))),
])
assert len(SOLICIT) == 81

STATUS = opt(13, hx("0006") + b"no prefix")
IA_PREFIX = opt(26, hx("00000e10 00001c20 38 20010db8 1200 0000 0000 0000 0000 0000"))

# One example of every kind in the option dispatch, and of the generic option.
OPTIONS = {
    "client_id_llt": opt(1, hx("0001 0001 00000100 001122334455")),
    "server_id_ll": opt(2, hx("0003 0001 001122334455")),
    "server_id_en": opt(2, hx("0002 00000009 6162")),
    "server_id_uuid": opt(2, hx("0004") + bytes(range(16))),
    "server_id_opaque": opt(2, hx("0007 0102")),
    "ia_na": opt(3, hx("01000000 00000708 00000b40") +
                 opt(5, ADDR1 + hx("00000e10 00001c20") + STATUS)),
    "ia_ta": opt(4, hx("01000000") + opt(5, ADDR2 + hx("00000e10 00001c20"))),
    "oro": opt(6, hx("0017 0018 0017")),
    "preference": opt(7, hx("ff")),
    "elapsed": opt(8, hx("0096")),
    "relay_msg": opt(9, msg(2, [opt(14, b"")])),
    "status": STATUS,
    "rapid_commit": opt(14, b""),
    "user_class": opt(15, hx("0003 616263 0000")),
    "vendor_class": opt(16, hx("00000009 0001 61 0001 62")),
    "vendor_opts": opt(17, hx("00000009") + opt(1, b"A") + opt(300, b"")),
    "interface_id": opt(18, b"eth0"),
    "dns": opt(23, ADDR1 + ADDR2),
    "domain_search": opt(24, hx("01 61 01 62 00 01 63 c0 00")),
    "ia_pd": opt(25, hx("01000000 00000708 00000b40") + STATUS + IA_PREFIX +
                 opt(26, hx("00000000 00000000 c8") + ADDR1 + STATUS)),
    "ia_pd_nested": opt(25, hx("01000000 00000000 00000000") +
                        opt(25, hx("02000000 00000000 00000000") + IA_PREFIX)),
    "ia_prefix": IA_PREFIX,
    "info_refresh": opt(32, hx("00015180")),
    "remote_id": opt(37, hx("00000009 0a")),
    "fqdn": opt(39, hx("01 01 61 01 62 00")),
    "ntp": opt(56, opt(1, ADDR1) + opt(2, hx("ff05 0000 0000 0000 0000 0000 0000 0101")) +
               opt(3, hx("01 61 01 62 00")) + opt(4, hx("01"))),
    "boot_url": opt(59, b"http://[2001:db8::1]/boot"),
    "boot_params": opt(60, hx("0001 61 0001 62")),
    "arch": opt(61, hx("0064 0007 0007")),
    "nii": opt(62, hx("01 02 01")),
    "pd_exclude": opt(67, hx("40 80")),
    "client_lla": opt(79, hx("0001 001122334455")),
    "dhcp4o6_server": opt(88, ADDR1),
    "four_rd": opt(97, opt(98, hx("18 40 10 80 c0000200") + ADDR1) +
                   opt(99, hx("81 05 05dc"))),
    "four_rd_rule_nomask": opt(98, hx("21 c8 00 00 c0000200") + ADDR1),
    "relay_source_port": opt(135, hx("0223")),
    "unknown_200": opt(200, hx("0102")),
    "unknown_65000": opt(65000, b""),
}


def dhcp4(options, flags=0, hlen=6, sname=b"", file=b""):
    fixed = struct.pack(">BBBB4sHH4s4s4s4s", 2, 1, hlen, 0, hx("01020304"), 0, flags,
                        bytes(4), hx("c000020a"), hx("c0000201"), bytes(4))
    chaddr = hx("001122334455").ljust(16, b"\0")
    return (fixed + chaddr + sname.ljust(64, b"\0") + file.ljust(128, b"\0") +
            hx("63825363") + options)


def v4opt(code, data):
    return bytes([code, len(data)]) + data


DHCP4_ACK = dhcp4(v4opt(53, b"\x05") + v4opt(1, hx("ffffff00")) + v4opt(3, hx("c0000201")) +
                  v4opt(51, hx("00000e10")) + b"\xff")

# One example of every DHCPv4 value kind (code, data).
DHCP4_VALUES = {
    "mask": (1, hx("ffffff00")),
    "routers": (3, hx("c0000201 c0000202")),
    "host_name": (12, b"host1"),
    "broadcast": (28, hx("c00002ff")),
    "vendor_specific": (43, hx("0102 0304")),
    "overload": (52, hx("03")),
    "lease": (51, hx("00000e10")),
    "msg_type": (53, hx("05")),
    "prl": (55, hx("03 01 06")),
    "max_size": (57, hx("05dc")),
    "user_class": (77, hx("03 616263 02 7879")),
    "relay_agent": (82, hx("01 04 65746830 02 02 6162 00 ff 00")),
    "arch": (93, hx("0007 0009")),
    "domain_search": (119, hx("07 6578616d706c65 03 636f6d 00 03 6c6162 c0 00")),
    "classless": (121, hx("18 c00002 c0000201 00 c0000201 20 c0000205 c0000201")),
    "vivco": (124, hx("00000009 03 616263 00000137 02 7879")),
}

DOMAIN_LISTS = {
    "one": hx("01 61 01 62 00"),
    "pointer": hx("01 61 01 62 00 01 63 c0 00"),
    "unterminated": hx("03 61 62 63"),
    "pointer_beyond": hx("03 61 62 63 c0 50"),
    "empty_names": hx("00 00"),
    "long_label": hx("40") + b"x" * 64,
    "example": hx("07 6578616d706c65 03 636f6d 00 03 6c6162 c0 00"),
}

PREFIXES = ["::/64", "2001:db8::1/48", "10.0.0.0/8", "::ffff:192.0.2.1/120", "::/0",
            "2001:db8:0:0:1:0:0:1/128", "1.2.3.4/33", "fe80::1%eth0/64", "2001:db8::/+56",
            "::ffff:1.2.3.4", "1:2:3:4:5:6:1.2.3.4/96"]

COMMAND_LINES = [
    ["eth0"], ["-s", "eth0"], ["-p", "2001:db8::/56", "-a", "1234", "2"],
    ["-a=12", "--s=false", "-v", "lo"], ["-h"], ["--help"], ["--", "-s"], ["-x"],
    ["-s=maybe"], ["-p"], ["---p"], ["-=x"], ["-p", "10.0.0.0/8", "-p=::/0", "eth0", "extra"],
    ["-s", "-", "eth0"], ["-v=T"], ["-p", "::1%lo/64", "lo"], ["-1"], ["+2"],
]


def write(target, name, data):
    d = CORPUS / target
    d.mkdir(parents=True, exist_ok=True)
    (d / name).write_bytes(data)


def main():
    shared = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else None
    heavy = {}
    if shared:
        for name in ("heavy_inner", "heavy_relay"):
            heavy[name] = bytes.fromhex((shared / f"{name}.hex").read_text().strip())
    else:
        for name in ("heavy_inner", "heavy_relay"):
            heavy[name] = (CORPUS / "message" / name).read_bytes()

    messages = {"kea_advertise": KEA_ADVERTISE, "solicit": SOLICIT, "empty": msg(2, []),
                "heavy_inner": heavy["heavy_inner"]}
    for name, o in OPTIONS.items():
        messages["advertise_" + name] = msg(2, [opt(2, hx("0003 0001 001122334455")), o])
    messages["advertise_dhcp4"] = msg(2, [opt(87, DHCP4_ACK)])
    for name, m in messages.items():
        write("client_server_message", name, m)
        write("message", name, m)

    inner = msg(7, [opt(13, hx("0000"))])
    level1 = relay(13, 0, [opt(18, b"eth0"), opt(9, inner)])
    level2 = relay(13, 1, [opt(37, hx("00000009 0a")), opt(135, hx("0223")), opt(9, level1)])
    write("message", "relay_repl", level1)
    write("message", "relay_nested", level2)
    write("message", "relay_forw_solicit", relay(12, 0, [opt(9, SOLICIT)]))
    write("message", "heavy_relay", heavy["heavy_relay"])

    for name, o in OPTIONS.items():
        write("option_list", name, b"\x00" + o)
    write("option_list", "dhcp4", b"\x00" + opt(87, DHCP4_ACK))
    write("option_list", "vendor", b"\x05" + opt(1, b"A") + opt(2, b"") + opt(26, hx("00")))
    write("option_list", "ntp", b"\x02" + OPTIONS["ntp"][4:])

    for name, data in DOMAIN_LISTS.items():
        write("domain_name_list", name, data)

    write("dhcp4_message", "ack", DHCP4_ACK)
    write("dhcp4_message", "heavy_ack", heavy_dhcp4(heavy["heavy_inner"]))
    every = b"".join(v4opt(c, d) for c, d in DHCP4_VALUES.values())
    write("dhcp4_message", "every_kind", dhcp4(every + b"\xff\x00\xff", flags=0x8001,
                                              sname=b"srv", file=b"boot"))
    write("dhcp4_message", "no_options", dhcp4(b""))
    for name, (code, data) in DHCP4_VALUES.items():
        write("dhcp4_option_value", name, bytes([code]) + data)

    for i, text in enumerate(PREFIXES):
        write("prefix", f"p{i:02d}", text.encode())
    for i, args in enumerate(COMMAND_LINES):
        write("flags", f"c{i:02d}", "\0".join(args).encode())

    # The decoder's capture fixtures as frame sequences.
    for path in sorted((HERE.parent / "tests" / "decode" / "fixtures").glob("*.pcap")):
        seed = capture_frames(path.read_bytes())
        if seed:
            write("capture_frames", path.stem, seed)


# The capture_frames target's link-type selector bytes (index into its table).
LINK_SELECTORS = {1: 0, 113: 1, 276: 2, 101: 3, 0: 4, 108: 5}


def capture_frames(data):
    """A classic little-endian pcap file as the capture_frames input: the
    link-type selector, then each frame with a 2-byte length."""
    if len(data) < 24 or data[:4] not in (b"\xd4\xc3\xb2\xa1", b"\x4d\x3c\xb2\xa1"):
        return None
    link = struct.unpack("<I", data[20:24])[0]
    if link not in LINK_SELECTORS:
        return None
    out = bytearray([LINK_SELECTORS[link]])
    pos = 24
    while pos + 16 <= len(data):
        caplen = struct.unpack("<I", data[pos + 8:pos + 12])[0]
        frame = data[pos + 16:pos + 16 + caplen]
        out += struct.pack(">H", len(frame)) + frame
        pos += 16 + caplen
    return bytes(out)


def heavy_dhcp4(m):
    i = 4
    while i + 4 <= len(m):
        code, length = struct.unpack(">HH", m[i:i + 4])
        if code == 87:
            return m[i + 4:i + 4 + length]
        i += 4 + length
    raise SystemExit("no DHCPv4 message in heavy_inner")


if __name__ == "__main__":
    main()
