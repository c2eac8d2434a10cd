#!/usr/bin/env python3
"""Writes a one-frame uncompressed Flash movie of 550x400 pixels whose background is COLOUR
(RRGGBB), filled out to about PADDING more bytes with a tag no reader knows and with bytes
that do not compress, for the size of a screensaver built from a movie of that size.
   flash_movie.py OUT.swf COLOUR [PADDING]"""
import random
import struct
import sys


def tag(code, body):
    if len(body) < 0x3F:
        return struct.pack('<H', code << 6 | len(body)) + body
    return struct.pack('<HI', code << 6 | 0x3F, len(body)) + body


def rectangle(values, bits=15):
    text = format(bits, '05b') + ''.join(format(v, f'0{bits}b') for v in values)
    text += '0' * (-len(text) % 8)
    return bytes(int(text[i:i + 8], 2) for i in range(0, len(text), 8))


def main():
    out, colour = sys.argv[1], bytes.fromhex(sys.argv[2])
    padding = int(sys.argv[3]) if len(sys.argv) > 3 else 0
    body = rectangle([0, 11000, 0, 8000]) + struct.pack('<HH', 24 << 8, 1)
    body += tag(9, colour)  # SetBackgroundColor
    if padding:
        body += tag(1000, random.Random(1).randbytes(padding))
    body += tag(1, b'') + tag(0, b'')  # ShowFrame, End
    with open(out, 'wb') as movie:
        movie.write(b'FWS' + bytes([10]) + struct.pack('<I', 8 + len(body)) + body)


main()
