#!/usr/bin/python3
"""Test pictures for the player's Windows tests, and the matching of a screenshot against
the decoded frames.

  movie_frames.py clip OUT.y4m WIDTH HEIGHT FRAMES FPS
      frames that differ from each other everywhere: a colour that changes per frame,
      stripes that move, and a block that walks along the top; FPS is frames per second,
      or NUM:DEN for a rate below one
  movie_frames.py match SCREEN.rgb WIDTH HEIGHT FRAME.bgra...
      SCREEN.rgb is a screenshot crop (RGB bytes); each FRAME.bgra a decoded frame through
      the 32-bit converter (B, G, R, unused). Prints the index of the frame that equals the
      crop exactly, or "none" with the closest frame and how many pixels differ.
  movie_frames.py text SCREEN.rgb
      for a crop that should hold yellow text on black: "black B yellow Y other O", the
      pixel counts (yellow counts any shade between black and full yellow, as smoothing
      draws the edges of letters).
"""
import sys


def clip(out, width, height, frames, fps):
    rate = fps if ":" in fps else f"{fps}:1"
    with open(out, "wb") as f:
        f.write(f"YUV4MPEG2 W{width} H{height} F{rate} Ip A1:1 C420jpeg\n".encode())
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


def as_rgb(frame, pixels):
    rgb = bytearray(3 * pixels)
    rgb[0::3] = frame[2:4 * pixels:4]
    rgb[1::3] = frame[1:4 * pixels:4]
    rgb[2::3] = frame[0:4 * pixels:4]
    return bytes(rgb)


def match(screen_path, width, height, frame_paths):
    # Whole pictures compare at once; pixels are counted only for the closest-frame note
    # (emulated machines run this often and slowly).
    pixels = width * height
    screen = open(screen_path, "rb").read()[:3 * pixels]
    best = None
    for index, path in enumerate(frame_paths):
        frame = as_rgb(open(path, "rb").read(), pixels)
        if frame == screen:
            print(index)
            return
        differ = sum(screen[i:i + 3] != frame[i:i + 3] for i in range(0, 3 * pixels, 3))
        if best is None or differ < best[1]:
            best = (index, differ)
    print(f"none (closest: frame {best[0]}, {best[1]} pixels differ)")


def text(screen_path):
    screen = open(screen_path, "rb").read()
    counts = {"black": 0, "yellow": 0, "other": 0}
    for i in range(0, len(screen) - 2, 3):
        r, g, b = screen[i:i + 3]
        if r == g == b == 0:
            counts["black"] += 1
        elif r == g and b == 0:
            counts["yellow"] += 1
        else:
            counts["other"] += 1
    print(" ".join(f"{name} {count}" for name, count in counts.items()))


if __name__ == "__main__":
    if sys.argv[1] == "clip":
        clip(sys.argv[2], *map(int, sys.argv[3:6]), sys.argv[6])
    elif sys.argv[1] == "text":
        text(sys.argv[2])
    else:
        match(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), sys.argv[5:])
