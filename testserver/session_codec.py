"""The session protocol's wire format, for the test server (standard library only).

Three layers:
  packages   type (1 byte), body length (3 bytes, big-endian), body
  messages   flag byte (bit 0: route is a 2-byte code; bits 1-3: 0 request, 1 notify, 2 response,
             3 push), request id (requests and responses: 7-bit groups, most significant first, high
             bit set on all but the last), route (code, or length byte + text; responses carry none),
             body
  bodies     compact binary when the route has a description (Protocol Buffers keys and varints,
             zigzag "sInt32" and "int32", little-endian "float"/"double", length-prefixed strings and
             nested messages; a repeated simple type is one key, an element count and the values),
             else JSON: plain UTF-8 from the client, raw deflate (no zlib header) from the server.

Every error is a CodecError.
"""

import json
import math
import struct
import zlib

HANDSHAKE, HANDSHAKE_ACK, HEARTBEAT, DATA, KICK = 1, 2, 3, 4, 5
REQUEST, NOTIFY, RESPONSE, PUSH = 0, 1, 2, 3

_WIRE = {"uInt32": 0, "sInt32": 0, "int32": 0, "double": 1, "string": 2, "message": 2, "float": 5}
_SIMPLE = ("uInt32", "sInt32", "int32", "uInt64", "sInt64", "float", "double")
MAX_NESTING = 64


class CodecError(Exception):
    pass


# ---- packages ---------------------------------------------------------------------------------------


def pack(kind, body=b""):
    body = bytes(body or b"")
    if len(body) > 0xFFFFFF:
        raise CodecError("package body too long")
    return bytes([kind]) + len(body).to_bytes(3, "big") + body


class PackageReader:
    """Cuts a byte stream into (type, body) pairs; feed() answers the packages completed so far."""

    def __init__(self, max_body=16 << 20):
        self.buffer = bytearray()
        self.max_body = max_body

    def feed(self, data):
        self.buffer += data
        out = []
        while len(self.buffer) >= 4:
            size = int.from_bytes(self.buffer[1:4], "big")
            if size > self.max_body:
                raise CodecError("package of %d bytes is too long" % size)
            if len(self.buffer) < 4 + size:
                break
            out.append((self.buffer[0], bytes(self.buffer[4:4 + size])))
            del self.buffer[:4 + size]
        return out


# ---- varints ----------------------------------------------------------------------------------------


def varint(n):
    if n < 0:
        raise CodecError("negative varint")
    out = bytearray()
    while True:
        low, n = n & 0x7F, n >> 7
        if n:
            out.append(low | 0x80)
        else:
            out.append(low)
            return bytes(out)


def _signed32(n):
    n &= 0xFFFFFFFF
    return n - (1 << 32) if n & 0x80000000 else n


class _Cursor:
    def __init__(self, data):
        self.data = data
        self.at = 0

    def left(self):
        return len(self.data) - self.at

    def take(self, n):
        if n > self.left():
            raise CodecError("body ends inside a value")
        chunk = self.data[self.at:self.at + n]
        self.at += n
        return chunk

    def varint(self):
        value = 0
        for shift in range(0, 70, 7):
            byte = self.take(1)[0]
            value |= (byte & 0x7F) << shift
            if byte < 0x80:
                return _signed32(value)
        raise CodecError("varint longer than 10 bytes")


# ---- compact binary bodies --------------------------------------------------------------------------


class Protos:
    """One direction's descriptions ({route: description}, with "message X" entries for shared types)."""

    def __init__(self, table):
        self.table = table if isinstance(table, dict) else {}

    def has(self, route):
        return isinstance(route, str) and isinstance(self.table.get(route), dict)

    def _nested(self, desc, type_name):
        messages = desc.get("__messages")
        if not isinstance(messages, dict):
            raise CodecError("description without __messages for nested type " + type_name)
        found = messages.get(type_name)
        if not isinstance(found, dict):
            found = self.table.get("message " + type_name)
        if not isinstance(found, dict):
            raise CodecError("no description of type " + type_name)
        return found

    # -- encoding --

    def encode(self, route, record):
        return self._encode_record(self.table[route], record, 0)

    def _encode_record(self, desc, record, depth):
        if depth > MAX_NESTING:
            raise CodecError("nested too deep")
        out = bytearray()
        if not isinstance(record, dict):
            return bytes(out)
        for name, value in record.items():
            field = desc.get(name) if not name.startswith("__") else None
            if not isinstance(field, dict):
                continue
            option, type_name = field.get("option"), field.get("type")
            key = varint((int(field["tag"]) << 3) | _WIRE.get(type_name, 2))
            if option in ("required", "optional"):
                out += key + self._encode_value(desc, type_name, value, depth)
            elif option == "repeated" and isinstance(value, list) and value:
                if type_name in _SIMPLE:
                    out += key + varint(len(value))
                    for item in value:
                        out += self._encode_value(desc, type_name, item, depth)
                else:
                    for item in value:
                        out += key + self._encode_value(desc, type_name, item, depth)
        return bytes(out)

    def _encode_value(self, desc, type_name, value, depth):
        if type_name == "uInt32":
            n = math.trunc(value)
            if not 0 <= n <= 0x7FFFFFFF:
                raise CodecError("uInt32 out of range: %r" % value)
            return varint(n)
        if type_name in ("sInt32", "int32"):
            n = math.trunc(value)
            if not -(1 << 30) <= n < (1 << 30):
                raise CodecError("%s out of range: %r" % (type_name, value))
            return varint(2 * n if n >= 0 else -2 * n - 1)
        if type_name == "float":
            return struct.pack("<f", value)
        if type_name == "double":
            return struct.pack("<d", value)
        if type_name == "string":
            data = str(value).encode("utf-8")
            return varint(len(data)) + data
        if type_name in ("uInt64", "sInt64"):
            raise CodecError(type_name + " has no encoding")
        inner = self._encode_record(self._nested(desc, type_name), value, depth + 1)
        return varint(len(inner)) + inner

    # -- decoding --

    def decode(self, route, data):
        return self._decode_record(self.table[route], _Cursor(bytes(data)), 0)

    def _decode_record(self, desc, cur, depth):
        if depth > MAX_NESTING:
            raise CodecError("nested too deep")
        record = {}
        tags = desc.get("__tags") if isinstance(desc.get("__tags"), dict) else {}
        while cur.left():
            tag = (cur.varint() & 0xFFFFFFFF) >> 3
            name = tags.get(str(tag))
            field = desc.get(name) if isinstance(name, str) else None
            if not isinstance(field, dict):
                raise CodecError("unknown tag %d" % tag)
            type_name = field.get("type")
            if field.get("option") == "repeated":
                items = record.setdefault(name, [])
                if type_name in _SIMPLE:
                    count = cur.varint()
                    least = 8 if type_name == "double" else 4 if type_name == "float" else 1
                    if count < 0 or count * least > cur.left():
                        raise CodecError("count past the end")
                    for _ in range(count):
                        items.append(self._decode_value(desc, type_name, cur, depth))
                else:
                    items.append(self._decode_value(desc, type_name, cur, depth))
            else:
                record[name] = self._decode_value(desc, type_name, cur, depth)
        return record

    def _decode_value(self, desc, type_name, cur, depth):
        if type_name == "uInt32":
            return cur.varint()
        if type_name in ("sInt32", "int32"):
            v = cur.varint()
            return v // 2 if v % 2 == 0 else -((v + 1) // 2)
        if type_name == "float":
            return struct.unpack("<f", cur.take(4))[0]
        if type_name == "double":
            return struct.unpack("<d", cur.take(8))[0]
        if type_name == "string":
            n = cur.varint()
            if n < 0:
                raise CodecError("bad length")
            return cur.take(n).decode("utf-8", errors="replace")
        if type_name in ("uInt64", "sInt64"):
            raise CodecError(type_name + " has no encoding")
        nested = self._nested(desc, type_name)
        n = cur.varint()
        if n < 0:
            raise CodecError("bad length")
        if n == 0:
            return False
        return self._decode_record(nested, _Cursor(cur.take(n)), depth + 1)


# ---- messages ---------------------------------------------------------------------------------------


def _json_text(value):
    return json.dumps(value, ensure_ascii=False, separators=(",", ":")).encode("utf-8")


def deflate_raw(data):
    packer = zlib.compressobj(6, zlib.DEFLATED, -15)
    return packer.compress(data) + packer.flush()


def inflate_raw(data, limit=64 << 20):
    unpacker = zlib.decompressobj(-15)
    try:
        out = unpacker.decompress(data, limit + 1)
    except zlib.error as e:
        raise CodecError("bad deflate data: %s" % e)
    if len(out) > limit or not unpacker.eof:
        raise CodecError("bad or oversized deflate data")
    return out


class Codec:
    """Messages of one session: the route dictionary and both directions' descriptions.

    The client sends requests and notifies (JSON bodies plain); the server sends responses and pushes
    (JSON bodies deflated). A response carries no route: the caller names its request's route.
    """

    def __init__(self, dictionary=None, protos=None):
        self.dictionary = {k: v for k, v in (dictionary or {}).items() if isinstance(v, int) and 0 < v <= 0xFFFF}
        self.names = {v: k for k, v in self.dictionary.items()}
        protos = protos or {}
        self.client = Protos(protos.get("client"))
        self.server = Protos(protos.get("server"))

    def encode(self, kind, msg_id, route, body):
        from_server = kind in (RESPONSE, PUSH)
        protos = self.server if from_server else self.client
        if protos.has(route):
            payload = protos.encode(route, body)
        else:
            payload = _json_text(body)
            if from_server:
                payload = deflate_raw(payload)
        code = self.dictionary.get(route, 0) if kind != RESPONSE else 0
        out = bytearray([(kind << 1) | (1 if code else 0)])
        if kind in (REQUEST, RESPONSE):
            groups = []
            while True:
                groups.append(msg_id & 0x7F)
                msg_id >>= 7
                if not msg_id:
                    break
            for i in range(len(groups) - 1, -1, -1):
                out.append(groups[i] | (0x80 if i else 0))
        if kind != RESPONSE:
            if code:
                out += code.to_bytes(2, "big")
            elif route:
                raw = route.encode("utf-8")
                if len(raw) > 255:
                    raise CodecError("route too long")
                out.append(len(raw))
                out += raw
        return bytes(out) + payload

    def decode(self, data, response_route=None):
        """Answers {"type", "id", "route", "code" (0: sent as text), "body"}; a response needs
        response_route(id)."""
        cur = _Cursor(bytes(data))
        flag = cur.take(1)[0]
        kind = (flag >> 1) & 7
        msg_id = 0
        if kind in (REQUEST, RESPONSE):
            for i in range(6):
                if i == 5:
                    raise CodecError("request id too long")
                byte = cur.take(1)[0]
                msg_id = (msg_id << 7) | (byte & 0x7F)
                if byte < 0x80:
                    break
        route = ""
        code = 0
        if kind == RESPONSE:
            route = response_route(msg_id) if response_route else None
            if route is None:
                raise CodecError("response %d to no pending request" % msg_id)
        elif kind in (REQUEST, NOTIFY, PUSH):
            if flag & 1:
                code = int.from_bytes(cur.take(2), "big")
                route = self.names.get(code)
            else:
                route = cur.take(cur.take(1)[0]).decode("utf-8")
        rest = cur.take(cur.left())
        from_server = kind in (RESPONSE, PUSH)
        protos = self.server if from_server else self.client
        if route is None:
            body = None
        elif protos.has(route):
            body = protos.decode(route, rest)
        else:
            text = inflate_raw(rest) if from_server else rest
            try:
                body = json.loads(text.decode("utf-8"))
            except ValueError as e:
                raise CodecError("body is not JSON: %s" % e)
        return {"type": kind, "id": msg_id, "route": route, "code": code, "body": body}
