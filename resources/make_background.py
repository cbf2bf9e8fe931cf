#!/usr/bin/env python3
"""Draws the background picture: a blue-toned collage in which a banner with a waveform repeats in
staggered rows. Writes a 24-bit, bottom-up Windows BMP of 372 x 255 pixels with the 54-byte header
the program expects. Standard library only; the output is the same on every run.

Usage: make_background.py [output path]   (default: backround.bmp beside this script)
"""
import math
import os
import struct
import sys

WIDTH, HEIGHT = 372, 255
TILE_W, TILE_H = 124, 51  # 3 banners across, 5 rows; odd rows shifted by half a banner
PIXELS_PER_METRE = 2835


def mix(a, b, t):
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


NAVY = (8, 20, 64)
DEEP = (16, 52, 120)
BANNER = (40, 96, 176)
BANNER_EDGE = (120, 170, 230)
WAVE = (200, 236, 255)
WAVE_GLOW = (90, 150, 220)


def backdrop(x, y):
    """A diagonal sweep from navy to deep blue with faint horizontal bands."""
    t = (x / WIDTH * 0.6 + y / HEIGHT * 0.4)
    band = 0.08 * math.sin(y / HEIGHT * math.pi * 10)
    return mix(NAVY, DEEP, min(1.0, max(0.0, t + band)))


def waveform(u):
    """The motif: a decaying pair of sines across the banner, u in 0..1, result -1..1."""
    envelope = 0.35 + 0.65 * math.sin(math.pi * u)
    return envelope * (0.7 * math.sin(u * 2 * math.pi * 3) + 0.3 * math.sin(u * 2 * math.pi * 7))


def banner_pixel(u, v):
    """Colour at (u, v) inside a banner (both 0..1), or None outside its rounded body."""
    margin_u, margin_v = 0.06, 0.14
    if not (margin_u <= u <= 1 - margin_u and margin_v <= v <= 1 - margin_v):
        return None
    # Round the corners a little.
    cu = min(u - margin_u, 1 - margin_u - u) * TILE_W
    cv = min(v - margin_v, 1 - margin_v - v) * TILE_H
    if cu < 4 and cv < 4 and math.hypot(4 - cu, 4 - cv) > 4:
        return None
    edge = cu < 1.5 or cv < 1.5
    colour = BANNER_EDGE if edge else mix(BANNER, DEEP, (v - margin_v) / (1 - 2 * margin_v) * 0.6)
    # The waveform runs through the banner's middle.
    inner = (u - margin_u) / (1 - 2 * margin_u)
    centre = 0.5 + 0.3 * waveform(inner)
    distance = abs(v - centre) * TILE_H
    if distance < 1.0:
        return WAVE
    if distance < 3.0:
        return mix(colour, WAVE_GLOW, (3.0 - distance) / 2.0)
    # Level bars under the wave, like a small meter.
    bar = int(inner * 16)
    bar_top = 0.86 - 0.25 * abs(waveform((bar + 0.5) / 16))
    if v > bar_top and (inner * 16) % 1.0 < 0.7 and not edge:
        return mix(colour, BANNER_EDGE, 0.35)
    return colour


def pixel(x, y):
    row = y // TILE_H
    shift = TILE_W // 2 if row % 2 else 0
    u = ((x + shift) % TILE_W) / TILE_W
    v = (y % TILE_H) / TILE_H
    return banner_pixel(u, v) or backdrop(x, y)


def bmp_bytes():
    row_bytes = WIDTH * 3  # 1116, already a multiple of 4
    image_size = row_bytes * HEIGHT
    header = struct.pack('<2sIHHI', b'BM', 54 + image_size, 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, WIDTH, HEIGHT, 1, 24, 0, image_size,
                       PIXELS_PER_METRE, PIXELS_PER_METRE, 0, 0)
    rows = []
    for y in reversed(range(HEIGHT)):  # bottom-up
        rows.append(bytes(c for x in range(WIDTH) for c in reversed(pixel(x, y))))
    return header + info + b''.join(rows)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, 'backround.bmp')
    data = bmp_bytes()
    assert len(data) == 284634
    with open(path, 'wb') as out:
        out.write(data)


if __name__ == '__main__':
    main()
