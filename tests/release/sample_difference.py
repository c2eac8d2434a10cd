#!/usr/bin/env python3
"""Compares two 16-bit WAV files: the same header and length, every sample within one of the
other's. Prints how many samples differ; exits 1 when the files are further apart.
   sample_difference.py A.wav B.wav"""
import array
import sys

first, second = (open(name, 'rb').read() for name in sys.argv[1:3])
if first[:44] != second[:44]:
    sys.exit('the headers (format or length) differ')
a, b = array.array('h', first[44:]), array.array('h', second[44:])
differences = [abs(x - y) for x, y in zip(a, b) if x != y]
print(f'{len(differences)} of {len(a)} samples differ, by at most {max(differences, default=0)}')
sys.exit(1 if differences and max(differences) > 1 else 0)
