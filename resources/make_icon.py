#!/usr/bin/env python3
"""Draws the program's icon: a dark green tile in the player window's colours with the lime bars of
the spectrum analyser rising under a waveform. The same shapes give the scalable SVG and the PNG
sizes of the hicolor theme (drawn with 4 x 4 samples per pixel). Standard library only; the output
is the same on every run.

Usage: make_icon.py [output folder]   (default: icons/ beside this script)
Writes <folder>/scalable/apps/<ID>.svg and <folder>/<N>x<N>/apps/<ID>.png for every size in SIZES,
the layout of the hicolor icon theme.
"""
import math
import os
import struct
import sys
import zlib

ID = 'org.velmorinth.Velmorinth'
SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
SAMPLES = 4  # per pixel and axis

DARK = (0, 40, 0)
GREEN = (0, 64, 0)
EDGE = (0, 150, 0)
LIME = (0, 255, 0)
PALE = (190, 255, 170)

# The picture on a 1 x 1 canvas. Tile corners are rounded; the bars stand on a common floor.
TILE = (0.04, 0.04, 0.92, 0.92, 0.18)
BAR_HEIGHTS = (0.20, 0.36, 0.52, 0.44, 0.30, 0.40, 0.24)
BAR_LEFT, BAR_RIGHT, BAR_FLOOR = 0.17, 0.83, 0.80
WAVE_LEFT, WAVE_RIGHT, WAVE_MIDDLE, WAVE_WIDTH = 0.14, 0.86, 0.30, 0.045
WAVE_POINTS = 48


def bars():
    """(x, y, w, h) of each bar."""
    pitch = (BAR_RIGHT - BAR_LEFT) / len(BAR_HEIGHTS)
    width = pitch * 0.68
    return [(BAR_LEFT + i * pitch + (pitch - width) / 2, BAR_FLOOR - h, width, h)
            for i, h in enumerate(BAR_HEIGHTS)]


def wave_points():
    """The waveform as a polyline: two periods whose swing grows to the middle and fades out."""
    points = []
    for i in range(WAVE_POINTS + 1):
        u = i / WAVE_POINTS
        swing = 0.10 * math.sin(math.pi * u)
        points.append((WAVE_LEFT + (WAVE_RIGHT - WAVE_LEFT) * u,
                       WAVE_MIDDLE - swing * math.sin(2 * math.pi * 2 * u)))
    return points


BARS = bars()


def inside_rounded(px, py, rect):
    x, y, w, h, r = rect
    if px < x or py < y or px > x + w or py > y + h:
        return False
    cx = min(max(px, x + r), x + w - r)
    cy = min(max(py, y + r), y + h - r)
    return (px - cx) ** 2 + (py - cy) ** 2 <= r * r


def segment_distance(px, py, a, b):
    (ax, ay), (bx, by) = a, b
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def colour_at(px, py, wave):
    """Colour and alpha (0..1) at a point of the canvas."""
    if not inside_rounded(px, py, TILE):
        return (0, 0, 0), 0.0
    x, y, w, h, r = TILE
    rim = 0.035
    if not inside_rounded(px, py, (x + rim, y + rim, w - 2 * rim, h - 2 * rim, r - rim)):
        return EDGE, 1.0
    if WAVE_LEFT - WAVE_WIDTH <= px <= WAVE_RIGHT + WAVE_WIDTH and abs(py - WAVE_MIDDLE) < 0.18:
        # Only the segments near this column can be within reach.
        at = int((px - WAVE_LEFT) / (WAVE_RIGHT - WAVE_LEFT) * WAVE_POINTS)
        near = range(max(0, at - 3), min(WAVE_POINTS, at + 4))
        if min(segment_distance(px, py, wave[i], wave[i + 1]) for i in near) <= WAVE_WIDTH / 2:
            return PALE, 1.0
    for bx, by, bw, bh in BARS:
        if bx <= px <= bx + bw and by <= py <= by + bh:
            return LIME, 1.0
    # The tile darkens towards its foot.
    t = (py - y) / h
    return tuple(round(g + (d - g) * t) for g, d in zip(GREEN, DARK)), 1.0


def png_pixels(size, wave):
    rows = []
    step = 1.0 / (size * SAMPLES)
    for row in range(size):
        line = bytearray([0])  # filter type: none
        for column in range(size):
            total = [0.0, 0.0, 0.0]
            alpha = 0.0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    (r, g, b), a = colour_at((column * SAMPLES + sx + 0.5) * step,
                                             (row * SAMPLES + sy + 0.5) * step, wave)
                    total[0] += r * a
                    total[1] += g * a
                    total[2] += b * a
                    alpha += a
            if alpha == 0:
                line += bytes(4)
                continue
            line += bytes(round(c / alpha) for c in total)
            line.append(round(255 * alpha / SAMPLES ** 2))
        rows.append(bytes(line))
    return b''.join(rows)


def png_bytes(size, wave):
    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body))

    header = struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) +
            chunk(b'IDAT', zlib.compress(png_pixels(size, wave), 9)) + chunk(b'IEND', b''))


def svg_text(wave):
    def hexc(c):
        return '#%02x%02x%02x' % c

    def num(v):
        return ('%.4f' % (v * 256)).rstrip('0').rstrip('.')

    x, y, w, h, r = TILE
    rim = 0.035
    lines = [
        '<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">',
        '  <defs>',
        '    <linearGradient id="tile" x1="0" y1="%s" x2="0" y2="%s" '
        'gradientUnits="userSpaceOnUse">' % (num(y), num(y + h)),
        '      <stop offset="0" stop-color="%s"/>' % hexc(GREEN),
        '      <stop offset="1" stop-color="%s"/>' % hexc(DARK),
        '    </linearGradient>',
        '  </defs>',
        '  <rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="%s"/>'
        % (num(x), num(y), num(w), num(h), num(r), hexc(EDGE)),
        '  <rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="url(#tile)"/>'
        % (num(x + rim), num(y + rim), num(w - 2 * rim), num(h - 2 * rim), num(r - rim)),
    ]
    for bx, by, bw, bh in BARS:
        lines.append('  <rect x="%s" y="%s" width="%s" height="%s" fill="%s"/>'
                     % (num(bx), num(by), num(bw), num(bh), hexc(LIME)))
    path = ' '.join(('M' if i == 0 else 'L') + '%s %s' % (num(px), num(py))
                    for i, (px, py) in enumerate(wave))
    lines.append('  <path d="%s" fill="none" stroke="%s" stroke-width="%s" '
                 'stroke-linecap="round" stroke-linejoin="round"/>'
                 % (path, hexc(PALE), num(WAVE_WIDTH)))
    lines.append('</svg>')
    return '\n'.join(lines) + '\n'


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as out:
        out.write(data)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, 'icons')
    wave = wave_points()
    write(os.path.join(folder, 'scalable', 'apps', ID + '.svg'), svg_text(wave).encode('ascii'))
    for size in SIZES:
        write(os.path.join(folder, '%dx%d' % (size, size), 'apps', ID + '.png'),
              png_bytes(size, wave))


if __name__ == '__main__':
    main()
