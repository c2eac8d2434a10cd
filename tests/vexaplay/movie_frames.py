#!/usr/bin/python3
"""Test pictures for the player's Windows tests, and the matching of a screenshot against
the decoded frames.

  movie_frames.py clip OUT.y4m WIDTH HEIGHT FRAMES FPS
      frames that differ from each other everywhere: a colour that changes per frame,
      stripes that move, and a block that walks along the top
  movie_frames.py match SCREEN.rgb WIDTH HEIGHT FRAME.bgra...
      SCREEN.rgb is a screenshot crop (RGB bytes); each FRAME.bgra a decoded frame through
      the 32-bit converter (B, G, R, unused). Prints the index of the frame that equals the
      crop exactly, or "none" with the closest frame and how many pixels differ.
"""
import sys


def clip(out, width, height, frames, fps):
    with open(out, "wb") as f:
        f.write(f"YUV4MPEG2 W{width} H{height} F{fps}:1 Ip A1:1 C420jpeg\n".encode())
        for k in range(frames):
            f.write(b"FRAME\n")
            y = bytearray()
            for row in range(height):
                for col in range(width):
                    stripe = 60 if ((col + 6 * k) // 6) % 2 else 0
                    block = 80 if row < 8 and 8 * k <= col < 8 * k + 8 else 0
                    y.append(min(235, 40 + 12 * k + stripe + block))
            f.write(bytes(y))
            f.write(bytes([(60 + 20 * k) % 256]) * (width // 2 * (height // 2)))
            f.write(bytes([(200 - 15 * k) % 256]) * (width // 2 * (height // 2)))


def match(screen_path, width, height, frame_paths):
    screen = open(screen_path, "rb").read()
    best = None
    for index, path in enumerate(frame_paths):
        frame = open(path, "rb").read()
        differ = 0
        for p in range(width * height):
            if screen[3 * p:3 * p + 3] != bytes((frame[4 * p + 2], frame[4 * p + 1], frame[4 * p])):
                differ += 1
        if differ == 0:
            print(index)
            return
        if best is None or differ < best[1]:
            best = (index, differ)
    print(f"none (closest: frame {best[0]}, {best[1]} pixels differ)")


if __name__ == "__main__":
    if sys.argv[1] == "clip":
        clip(sys.argv[2], *map(int, sys.argv[3:7]))
    else:
        match(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), sys.argv[5:])
