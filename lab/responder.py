"""A scripted DHCPv6 server for the lab, and builders for the messages it sends.

    with Responder(lab, [Reply(0.5, build), Reply(1.0, b"...")]) as server:
        run = lab.run_pdscout([...])
    server.solicits        # every datagram received on port 547, as bytes
    server.received        # the same as Received(data, source, destination)

The responder binds [::]:547 inside the lab's server namespace and joins
ff02::1:2 on the server's veth. For every datagram it receives, it records it
(also written to lab.tmpdir/solicit-N.bin) and plays the script: each Reply is
sent `delay` seconds after that datagram arrived, unicast to the sender's
address and port (the client's link-local address, port 546). A Reply's
payload is bytes, or a function of the received datagram's bytes returning
bytes (or None to send nothing); Reply(delay, payload, repeat=N) sends N
copies back to back, a burst. Replies due at the same time leave in script
order.

The builders return wire bytes (RFC 8415 layout, big-endian):
    option(code, data), message(type, xid, options), xid(solicit),
    client_id(solicit), server_id(duid), ia_pd(iaid, t1, t2, options),
    ia_prefix(preferred, valid, prefix_len, address, options),
    advertise(solicit, options, server_duid=...), reply(solicit, options, ...)
"""

import ipaddress
import os
import socket
import struct
import threading
import time

SOLICIT, ADVERTISE, REQUEST, REPLY = 1, 2, 3, 7
OPTION_CLIENTID, OPTION_SERVERID, OPTION_IA_PD, OPTION_IAPREFIX = 1, 2, 25, 26

ALL_SERVERS = "ff02::1:2"
SERVER_PORT = 547

# DUID-LL of a made-up server: type 3, hardware type 1, a MAC.
SERVER_DUID = bytes.fromhex("0003 0001 02005e000001".replace(" ", ""))


class Received:
    def __init__(self, data, source, destination):
        self.data = data                # bytes
        self.source = source            # (address, port, flowinfo, scope id)
        self.destination = destination  # the address it was sent to, as text


class Reply:
    def __init__(self, delay, payload, repeat=1):
        self.delay = delay
        self.payload = payload
        self.repeat = repeat  # copies sent back to back: a burst

    def build(self, received):
        return self.payload(received) if callable(self.payload) else self.payload


# -- message builders -------------------------------------------------------

def option(code, data):
    return struct.pack("!HH", code, len(data)) + data


def message(type_, xid_, options=()):
    return bytes([type_]) + bytes(xid_) + b"".join(options)


def xid(solicit):
    return solicit[1:4]


def options_of(msg):
    """The top-level (code, data) pairs of a client/server message."""
    out, rest = [], msg[4:]
    while len(rest) >= 4:
        code, length = struct.unpack("!HH", rest[:4])
        out.append((code, rest[4:4 + length]))
        rest = rest[4 + length:]
    return out


def client_id(solicit):
    """The Client Identifier option of a received message, as sent."""
    for code, data in options_of(solicit):
        if code == OPTION_CLIENTID:
            return option(OPTION_CLIENTID, data)
    return b""


def server_id(duid=SERVER_DUID):
    return option(OPTION_SERVERID, duid)


def ia_pd(iaid, t1, t2, options=()):
    return option(OPTION_IA_PD, bytes(iaid) + struct.pack("!II", t1, t2) + b"".join(options))


def ia_prefix(preferred, valid, prefix_len, address, options=()):
    addr = ipaddress.IPv6Address(address).packed
    return option(OPTION_IAPREFIX,
                  struct.pack("!IIB", preferred, valid, prefix_len) + addr + b"".join(options))


def advertise(solicit, options=(), server_duid=SERVER_DUID, type_=ADVERTISE):
    """An answer to `solicit`: its transaction ID, its Client Identifier, a
    Server Identifier, then `options`."""
    return message(type_, xid(solicit),
                   [client_id(solicit), server_id(server_duid)] + list(options))


def reply(solicit, options=(), server_duid=SERVER_DUID):
    return advertise(solicit, options, server_duid, type_=REPLY)


# -- the server -------------------------------------------------------------

class Responder:
    def __init__(self, lab, script):
        self.lab = lab
        self.script = list(script)
        self.solicits = []
        self.received = []
        self.errors = []
        self._stop = threading.Event()
        self._thread = None
        self._sock = None

    def __enter__(self):
        s = self.lab.server_socket(socket.AF_INET6, socket.SOCK_DGRAM)
        try:
            s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
            s.bind(("::", SERVER_PORT))
            ifindex = self.lab.index(self.lab.server_ns, self.lab.server_if)
            mreq = socket.inet_pton(socket.AF_INET6, ALL_SERVERS) + struct.pack("@I", ifindex)
            s.setsockopt(socket.IPPROTO_IPV6, socket.IPV6_JOIN_GROUP, mreq)
            s.setsockopt(socket.IPPROTO_IPV6, socket.IPV6_RECVPKTINFO, 1)
            s.settimeout(0.05)
        except BaseException:
            s.close()
            raise
        self._sock = s
        self._thread = threading.Thread(target=self._serve, daemon=True)
        self._thread.start()
        return self

    def __exit__(self, *exc):
        self._stop.set()
        self._thread.join()
        self._sock.close()
        if self.errors and exc[0] is None:
            raise AssertionError("responder failed: %r" % self.errors)
        return False

    def _serve(self):
        pending = []  # (time to send, payload builder, received bytes, address)
        while not self._stop.is_set():
            try:
                data, ancillary, _, addr = self._sock.recvmsg(65535, 1024)
            except socket.timeout:
                data = None
            except OSError as e:
                self.errors.append(e)
                return
            now = time.monotonic()
            if data is not None:
                destination = ""
                for level, kind, value in ancillary:
                    if level == socket.IPPROTO_IPV6 and kind == socket.IPV6_PKTINFO:
                        destination = socket.inet_ntop(socket.AF_INET6, value[:16])
                self.received.append(Received(data, addr, destination))
                self.solicits.append(data)
                path = os.path.join(self.lab.tmpdir, "solicit-%d.bin" % len(self.solicits))
                with open(path, "wb") as f:
                    f.write(data)
                for r in self.script:
                    pending.append((now + r.delay, r, data, addr))
                pending.sort(key=lambda p: p[0])
            while pending and pending[0][0] <= time.monotonic():
                _, r, received, addr = pending.pop(0)
                try:
                    payload = r.build(received)
                    if payload is not None:
                        for _ in range(r.repeat):
                            self._sock.sendto(payload, addr)
                except Exception as e:  # reported when the with block ends
                    self.errors.append(e)
            if pending:
                wait = max(0.0, min(0.05, pending[0][0] - time.monotonic()))
                self._sock.settimeout(wait if wait > 0 else 0.001)
            else:
                self._sock.settimeout(0.05)
