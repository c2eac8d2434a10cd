#!/usr/bin/env python3
"""Prints the version resource of a Windows program: its numeric file version and its
FileVersion text, as "1.9.3.0 1.9c".
   version_resource.py PROGRAM.exe"""
import struct
import sys

data = open(sys.argv[1], 'rb').read()
fixed = data.find(struct.pack('<I', 0xFEEF04BD))  # VS_FIXEDFILEINFO's signature
if fixed < 0:
    sys.exit(f'{sys.argv[1]}: no version resource')
high, low = struct.unpack_from('<II', data, fixed + 8)
numbers = f'{high >> 16}.{high & 0xFFFF}.{low >> 16}.{low & 0xFFFF}'
key = 'FileVersion\0'.encode('utf-16-le')
start = data.find(key, fixed) + len(key)
while data[start:start + 2] == b'\0\0':  # the padding to the value
    start += 2
end = start
while data[end:end + 2] != b'\0\0':
    end += 2
print(numbers, data[start:end].decode('utf-16-le'))
