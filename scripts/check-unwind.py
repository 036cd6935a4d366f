#!/usr/bin/env python3
"""Fails on a linked program or module that holds an unwind entry of zero length.

An unwind entry (an FDE of .eh_frame) that covers no code but starts where a real function's entry
starts can be the one the unwinder's search lands on: the throw then finds no handler and the program
aborts. GCC writes such entries for the empty cold parts of split functions, and lld 14 keeps them.

    scripts/check-unwind.py PATH...

Each PATH is an ELF file or a folder searched for linked ELF programs and shared objects (object files
and archives are skipped). Prints each offending file with the count and the first addresses, and exits
1 when there is one, 0 otherwise.
"""
import mmap
import os
import struct
import sys

ET_EXEC, ET_DYN = 2, 3


def leb128(data, at, signed=False):
    """The LEB128 number at at (unsigned, or signed) and the offset after it."""
    value = shift = 0
    while True:
        byte = data[at]
        at += 1
        value |= (byte & 0x7F) << shift
        shift += 7
        if not byte & 0x80:
            if signed and byte & 0x40:
                value -= 1 << shift
            return value, at


# The size and signedness of a pointer of a DW_EH_PE encoding's low nibble.
FORMATS = {0x00: "<Q", 0x01: None, 0x02: "<H", 0x03: "<I", 0x04: "<Q", 0x09: None, 0x0A: "<h", 0x0B: "<i",
           0x0C: "<q"}


def read_pointer(data, at, encoding):
    """The pointer's value as stored (without its application, pcrel or other) and the offset after it."""
    low = encoding & 0x0F
    if low in (0x01, 0x09):
        return leb128(data, at, signed=low == 0x09)
    fmt = FORMATS.get(low)
    if fmt is None:
        raise ValueError("pointer encoding 0x%02x" % encoding)
    size = struct.calcsize(fmt)
    return struct.unpack_from(fmt, data, at)[0], at + size


def sections(blob):
    """The ELF file's type and its sections by name (64-bit little-endian only), or None if it is none."""
    if len(blob) < 64 or blob[:4] != b"\x7fELF" or blob[4] != 2 or blob[5] != 1:
        return None
    e_type = struct.unpack_from("<H", blob, 16)[0]
    e_shoff = struct.unpack_from("<Q", blob, 40)[0]
    e_shentsize, e_shnum, e_shstrndx = struct.unpack_from("<HHH", blob, 58)
    headers = []
    for i in range(e_shnum):
        name, _, _, addr, offset, size = struct.unpack_from("<IIQQQQ", blob, e_shoff + i * e_shentsize)
        headers.append((name, addr, offset, size))
    strtab = headers[e_shstrndx]
    found = {}
    for name, addr, offset, size in headers:
        start = strtab[2] + name
        label = blob[start:blob.find(b"\0", start)].decode("latin-1")
        found[label] = (addr, offset, size)
    return e_type, found


def zero_length_entries(blob, eh_frame):
    """The start addresses of the FDEs of the .eh_frame section whose address range is empty."""
    addr, offset, size = eh_frame
    data = blob[offset:offset + size]
    cies = {}
    empty = []
    at = 0
    while at + 4 <= len(data):
        start = at
        length = struct.unpack_from("<I", data, at)[0]
        at += 4
        if length == 0:  # the terminator
            break
        if length == 0xFFFFFFFF:
            length = struct.unpack_from("<Q", data, at)[0]
            at += 8
        end = at + length
        id_at = at
        cie_id = struct.unpack_from("<I", data, at)[0]
        at += 4
        if cie_id == 0:
            cies[start] = cie_encoding(data, at)
        else:
            cie = id_at - cie_id
            encoding = cies.get(cie)
            if encoding is None:
                encoding = cies[cie] = cie_encoding(data, cie + 12 if struct.unpack_from("<I", data, cie)[0]
                                                    == 0xFFFFFFFF else cie + 8)
            begin_at = at
            begin, at = read_pointer(data, at, encoding)
            pc_range, at = read_pointer(data, at, encoding & 0x0F)
            if pc_range == 0:
                pc = begin
                if encoding & 0x70 == 0x10:  # pc-relative
                    pc = (addr + begin_at + begin) & 0xFFFFFFFFFFFFFFFF
                empty.append(pc)
        at = end
    return empty


def cie_encoding(data, at):
    """The FDE pointer encoding of the CIE whose version byte is at at (DW_EH_PE_absptr without 'R')."""
    version = data[at]
    at += 1
    end = data.index(b"\0", at)
    augmentation = data[at:end].decode("latin-1")
    at = end + 1
    if "eh" in augmentation:
        at += 8
    _, at = leb128(data, at)  # code alignment
    _, at = leb128(data, at, signed=True)  # data alignment
    if version == 1:
        at += 1
    else:
        _, at = leb128(data, at)
    if not augmentation.startswith("z"):
        return 0x00
    _, at = leb128(data, at)
    for letter in augmentation[1:]:
        if letter == "R":
            return data[at]
        if letter == "P":
            encoding = data[at]
            _, at = read_pointer(data, at + 1, encoding)
        elif letter == "L":
            at += 1
    return 0x00


def check(path):
    """The zero-length entries of a linked ELF file; None when the file is no linked program or module."""
    with open(path, "rb") as f:
        if f.read(4) != b"\x7fELF":
            return None
        with mmap.mmap(f.fileno(), 0, access=mmap.ACCESS_READ) as blob:
            parsed = sections(blob)
            if parsed is None or parsed[0] not in (ET_EXEC, ET_DYN) or ".eh_frame" not in parsed[1]:
                return None
            return zero_length_entries(blob, parsed[1][".eh_frame"])


def files(paths):
    for path in paths:
        if os.path.isdir(path):
            for folder, dirs, names in os.walk(path):
                dirs.sort()
                for name in sorted(names):
                    full = os.path.join(folder, name)
                    if name.endswith((".o", ".a")) or os.path.islink(full) or not os.access(full, os.X_OK):
                        continue
                    yield full
        else:
            yield path


def main(argv):
    if not argv:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    checked = failed = 0
    for path in files(argv):
        empty = check(path)
        if empty is None:
            continue
        checked += 1
        if empty:
            failed += 1
            shown = ", ".join("0x%x" % pc for pc in empty[:5])
            print("%s: %d unwind entries of zero length (at %s%s)" % (path, len(empty), shown,
                                                                     ", ..." if len(empty) > 5 else ""))
    print("unwind entries: %d linked files checked, %d with entries of zero length" % (checked, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
