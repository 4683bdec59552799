#!/usr/bin/env python3
"""An independent reader of backup archives for the tests: members back to back, each a
10-byte header ('R8' or 'RD', method 8, flags 8, time, two bytes), a zero-ended name, a raw
deflate stream, the CRC-32 of the whole inflated stream and the low 32 bits of the true
length; the inflated stream may run on past the length by a zero tail of under 128 bytes.

  read_archive.py ARCHIVE            one line per member: name, length, sha256
  read_archive.py ARCHIVE OUT_FOLDER also writes member i's bytes to OUT_FOLDER/i
"""
import hashlib
import os
import struct
import sys
import zlib


def members(data):
    pos = 0
    while pos < len(data):
        assert data[pos:pos + 1] == b'R' and data[pos + 1:pos + 2] in (b'8', b'D'), 'identification'
        assert data[pos + 2:pos + 4] == b'\x08\x08', 'method and flags'
        end = data.index(b'\0', pos + 10)
        name = data[pos + 10:end].decode('latin-1')
        inflater = zlib.decompressobj(-15)
        out = inflater.decompress(data[end + 1:])
        assert inflater.eof, 'stream ends'
        rest = inflater.unused_data
        crc, length = struct.unpack('<II', rest[:8])
        assert crc == zlib.crc32(out), 'crc'
        assert 0 <= len(out) - length < 128 and not out[length:].strip(b'\0'), 'padding'
        yield name, out[:length]
        pos = len(data) - len(rest) + 8


def main():
    data = open(sys.argv[1], 'rb').read()
    for index, (name, content) in enumerate(members(data)):
        print(name, len(content), hashlib.sha256(content).hexdigest())
        if len(sys.argv) > 2:
            with open(os.path.join(sys.argv[2], str(index)), 'wb') as out:
                out.write(content)


main()
