#!/usr/bin/python3
"""Finds raw 16-bit PCM `expected` inside `captured`, piece by piece and in order.

From where it first rises above a small level, the expected sound is cut into pieces of
512 sample frames. Each piece that is not near silence is looked for in the capture
where the previous piece found predicts it: from a whole piece before that place to a
third of a second after it, so that silence the capture path inserted (a sound server
that ran late) is stepped over. A piece is found when the normalized correlation
reaches 0.95 over all channels; at least 90 % of the pieces must be found, and what
lies between two found pieces may hold no more sound than the track has between them
(give or take 1024 frames: a late sound server may repeat a few milliseconds). Sound
that went missing, came in the wrong format, out of order or twice in part cannot pass.
usage: compare_pcm.py EXPECTED.raw CAPTURED.raw CHANNELS
"""
import sys

import numpy as np

PIECE = 512
REPEAT_SLACK = 1024  # sample frames
LEVEL = 300          # where the sound starts
QUIET_RMS = 100      # pieces this quiet carry no shape to find
MATCH = 0.95
SHARE = 0.90
LONGEST_GAP = 7350   # sample frames: a third of a second at 22,050 Hz


def frames_of(path, channels):
    samples = np.fromfile(path, dtype="<i2").astype(np.float64)
    frames = len(samples) // channels
    return samples[:frames * channels].reshape(frames, channels)


def onset(values):
    loud = np.flatnonzero(np.abs(values).max(axis=1) > LEVEL)
    return int(loud[0]) if len(loud) else None


def rms(values):
    return float(np.sqrt(np.mean(values * values)))


def best_match(piece, captured, first, last):
    """Best normalized correlation of `piece` at capture positions first..last."""
    first = max(first, 0)
    last = min(last, len(captured) - len(piece))
    if last < first:
        return 0.0, first
    window = captured[first:last + len(piece)]
    channels = range(piece.shape[1])
    dots = sum(np.correlate(window[:, c], piece[:, c], mode="valid") for c in channels)
    energy = np.concatenate(([0.0], np.cumsum(np.sum(window * window, axis=1))))
    sliding = energy[len(piece):] - energy[:-len(piece)]
    scores = dots / (np.sqrt(sliding * np.sum(piece * piece)) + 1e-9)
    at = int(np.argmax(scores))
    return float(scores[at]), first + at


def loud_frames(values, first, last):
    """Sample frames in first..last that lie in 64-frame blocks louder than QUIET_RMS."""
    region = values[max(first, 0):max(last, 0)]
    blocks = region[:len(region) // 64 * 64].reshape(-1, 64 * region.shape[1])
    return 64 * int(np.count_nonzero(np.sqrt(np.mean(blocks * blocks, axis=1)) > QUIET_RMS))


def main():
    expected_path, captured_path, channels = sys.argv[1], sys.argv[2], int(sys.argv[3])
    expected = frames_of(expected_path, channels)
    captured = frames_of(captured_path, channels)
    start_e, start_c = onset(expected), onset(captured)
    if start_e is None or start_c is None:
        sys.exit("no sound found (expected onset %s, captured onset %s)" % (start_e, start_c))
    anchor_e, anchor_c = start_e, start_c
    anchored = False  # on a found piece, not on the onsets
    pieces = found = gaps = 0
    for begin in range(start_e, len(expected) - PIECE + 1, PIECE):
        piece = expected[begin:begin + PIECE]
        if rms(piece) < QUIET_RMS:
            continue
        pieces += 1
        predicted = anchor_c + (begin - anchor_e)
        score, at = best_match(piece, captured, predicted - PIECE, predicted + LONGEST_GAP)
        if score < MATCH:
            continue
        if anchored:
            between = begin - (anchor_e + PIECE)
            extra = loud_frames(captured, anchor_c + PIECE, at) - between
            if extra > REPEAT_SLACK:
                sys.exit("%d sample frames of sound that the track does not have lie before "
                         "the piece at %d (played twice or out of place)" % (extra, begin - start_e))
        found += 1
        if at > predicted + 8:
            gaps += at - predicted
        anchor_e, anchor_c, anchored = begin, at, True
    share = found / pieces if pieces else 0.0
    print("%d of %d pieces found in order (%.1f %%), %d sample frames of inserted silence stepped over"
          % (found, pieces, share * 100, gaps))
    if share < SHARE:
        sys.exit("the captured sound does not match the decoded track")


if __name__ == "__main__":
    main()
