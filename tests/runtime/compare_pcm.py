#!/usr/bin/env python3
"""Finds raw 16-bit PCM `expected` inside `captured` and checks that they agree.

Both start where the sound first rises above a small level; a lag of up to 256 sample
frames around that start is searched for the best normalized correlation, which must
reach 0.95 over at least 90 % of the expected sound: a sound that went missing, came
in the wrong format or was played twice in part cannot reach that.
usage: compare_pcm.py EXPECTED.raw CAPTURED.raw CHANNELS
"""
import array
import math
import sys


def mono(path, channels):
    samples = array.array("h")
    with open(path, "rb") as f:
        samples.frombytes(f.read())
    if sys.byteorder == "big":
        samples.byteswap()
    return [sum(samples[i:i + channels]) / channels for i in range(0, len(samples) - channels + 1, channels)]


def onset(values, level=300):
    return next((i for i, v in enumerate(values) if abs(v) > level), None)


def correlation(a, b):
    dot = sum(x * y for x, y in zip(a, b))
    norm = math.sqrt(sum(x * x for x in a) * sum(y * y for y in b))
    return dot / norm if norm else 0.0


def main():
    expected_path, captured_path, channels = sys.argv[1], sys.argv[2], int(sys.argv[3])
    expected, captured = mono(expected_path, channels), mono(captured_path, channels)
    start_e, start_c = onset(expected), onset(captured)
    if start_e is None or start_c is None:
        sys.exit("no sound found (expected onset %s, captured onset %s)" % (start_e, start_c))
    wanted = expected[start_e:]
    probe = wanted[:4096]

    def search(lags):
        scored = [(correlation(probe, captured[start_c + lag:start_c + lag + len(probe)]), lag)
                  for lag in lags if start_c + lag >= 0]
        return max(scored)[1]

    # Coarse steps first, then every lag around the best: the resampled capture may sit
    # a fraction of a sample away, and music moves a lot within four samples.
    coarse = search(range(-256, 257, 4))
    best_lag = search(range(coarse - 3, coarse + 4))
    begin = start_c + best_lag
    compared = captured[begin:begin + len(wanted)]
    whole = correlation(wanted[:len(compared)], compared)
    share = len(compared) / len(wanted)
    print("lag %d, correlation %.4f over %.1f %% of the track" % (best_lag, whole, share * 100))
    if whole < 0.95 or share < 0.9:
        sys.exit("the captured sound does not match the decoded track")


if __name__ == "__main__":
    main()
