#!/usr/bin/env python3
"""Draws the program's six pictures into resources/ (pure Python, no imaging library).

Run from the repository root: python3 tools/make_resources.py
Shapes are sampled 4 x 4 times per pixel for smooth edges.
"""
import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")
SS = 4  # samples per pixel side


def write_png(path, w, h, rows, mode):
    """rows: list of lists of tuples (RGBA / RGB) or ints (grey)."""
    ctype, chans = {"RGBA": (6, 4), "RGB": (2, 3), "L": (0, 1)}[mode]
    raw = bytearray()
    for row in rows:
        raw.append(0)
        for p in row:
            raw.extend(p if chans > 1 else (p,))
    def chunk(t, body):
        c = t + body
        return struct.pack(">I", len(body)) + c + struct.pack(">I", zlib.crc32(c) & 0xFFFFFFFF)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, ctype, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def write_bmp(path, w, h, rows):
    """24-bit uncompressed, bottom-up; rows of RGB tuples."""
    stride = (w * 3 + 3) & ~3
    pixels = bytearray()
    for row in reversed(rows):
        line = bytearray()
        for r, g, b in row:
            line.extend((b, g, r))
        line.extend(b"\0" * (stride - len(line)))
        pixels.extend(line)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + pixels)


def coverage(w, h, inside):
    """Fraction of each pixel's samples for which inside(x, y) holds."""
    out = []
    for py in range(h):
        row = []
        for px in range(w):
            n = 0
            for sy in range(SS):
                for sx in range(SS):
                    if inside(px + (sx + 0.5) / SS, py + (sy + 0.5) / SS):
                        n += 1
            row.append(n / (SS * SS))
        out.append(row)
    return out


def rounded_rect(x0, y0, x1, y1, r):
    def inside(x, y):
        if x < x0 or x > x1 or y < y0 or y > y1:
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def polygon(pts):
    def inside(x, y):
        c = False
        j = len(pts) - 1
        for i in range(len(pts)):
            xi, yi = pts[i]
            xj, yj = pts[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                c = not c
            j = i
        return c
    return inside


def ring(cx, cy, r0, r1, a0, a1):
    """Part of an annulus between angles a0..a1 (degrees, 0 = right, counter-clockwise up)."""
    def inside(x, y):
        d = math.hypot(x - cx, y - cy)
        a = math.degrees(math.atan2(cy - y, x - cx))
        return r0 <= d <= r1 and a0 <= a <= a1
    return inside


def over(dst, src, a):
    """Source-over of an opaque colour with coverage a onto an RGBA pixel."""
    if a <= 0:
        return dst
    dr, dg, db, da = dst
    sa = a
    oa = sa + da / 255 * (1 - sa)
    if oa <= 0:
        return (0, 0, 0, 0)
    mix = lambda s, d: (s * sa + d * da / 255 * (1 - sa)) / oa
    return (round(mix(src[0], dr)), round(mix(src[1], dg)), round(mix(src[2], db)), round(oa * 255))


def paint(canvas, shape, colour_at):
    h, w = len(canvas), len(canvas[0])
    cov = coverage(w, h, shape)
    for y in range(h):
        for x in range(w):
            if cov[y][x] > 0:
                canvas[y][x] = over(canvas[y][x], colour_at(x, y), cov[y][x])


def lerp(c0, c1, t):
    return tuple(round(a + (b - a) * t) for a, b in zip(c0, c1))


def program_icon():
    w = h = 128
    cv = [[(0, 0, 0, 0)] * w for _ in range(h)]
    top, bottom = (72, 132, 214), (38, 70, 150)
    paint(cv, rounded_rect(4, 4, 124, 124, 26), lambda x, y: lerp(top, bottom, y / 127))
    # An open-looking parcel: three faces of a box, with a band of tape.
    paint(cv, polygon([(64, 28), (100, 46), (64, 64), (28, 46)]), lambda x, y: (246, 230, 196))
    paint(cv, polygon([(28, 46), (64, 64), (64, 104), (28, 86)]), lambda x, y: (222, 190, 136))
    paint(cv, polygon([(64, 64), (100, 46), (100, 86), (64, 104)]), lambda x, y: (196, 158, 100))
    paint(cv, polygon([(41, 39.5), (49, 35.5), (85, 53.5), (77, 57.5)]), lambda x, y: (176, 128, 70))
    paint(cv, polygon([(77, 57.5), (85, 53.5), (85, 69.5), (77, 73.5)]), lambda x, y: (150, 106, 56))
    return cv


def sound_image():
    w = h = 160
    cv = [[(0, 0, 0, 0)] * w for _ in range(h)]
    # Light ink: the picture stands on the dark preview background (#444444).
    ink = (214, 218, 226)
    paint(cv, rounded_rect(22, 60, 50, 100, 4), lambda x, y: ink)
    paint(cv, polygon([(48, 62), (84, 32), (84, 128), (48, 98)]), lambda x, y: ink)
    for r in (22, 40, 58):
        paint(cv, ring(88, 80, r, r + 8, -48, 48), lambda x, y: ink)
    return cv


def gloss():
    w = h = 128
    # Bright ellipse over the upper part, fading downwards; black elsewhere so a
    # screen blend leaves the rest as it was.
    cov = coverage(w, h, lambda x, y: ((x - 64) / 118) ** 2 + ((y + 52) / 112) ** 2 <= 1)
    rows = []
    for y in range(h):
        level = 150 - 100 * min(1, y / 60)
        rows.append([tuple([round(level * cov[y][x])] * 3) for x in range(w)])
    return rows


def outline_mask():
    w = h = 128
    cov = coverage(w, h, rounded_rect(0, 0, 128, 128, 22))
    return [[tuple([round(255 * (1 - c))] * 3) for c in row] for row in cov]


def error_picture():
    w = h = 64
    cv = [[(255, 255, 255, 255)] * w for _ in range(h)]
    frame = rounded_rect(6, 10, 58, 54, 3)
    paint(cv, frame, lambda x, y: (120, 120, 128))
    paint(cv, rounded_rect(9, 13, 55, 51, 1), lambda x, y: (232, 238, 246))
    paint(cv, lambda x, y: (x - 44) ** 2 + (y - 23) ** 2 <= 25, lambda x, y: (240, 190, 40))
    paint(cv, polygon([(9, 51), (24, 30), (36, 44), (44, 36), (55, 51)]), lambda x, y: (90, 160, 90))
    # A tear across the picture: the two halves drawn apart.
    tear = polygon([(30, 8), (36, 20), (28, 30), (36, 40), (29, 56), (34, 56), (41, 40), (33, 30), (41, 20), (35, 8)])
    paint(cv, tear, lambda x, y: (255, 255, 255))
    paint(cv, lambda x, y: abs((x - 32) - (y - 32)) <= 2.2 and 18 <= x <= 46 and 18 <= y <= 46, lambda x, y: (210, 40, 40))
    paint(cv, lambda x, y: abs((x - 32) + (y - 32)) <= 2.2 and 18 <= x <= 46 and 18 <= y <= 46, lambda x, y: (210, 40, 40))
    return [[p[:3] for p in row] for row in cv]


def error_mask():
    w = h = 64
    frame = coverage(w, h, rounded_rect(6, 10, 58, 54, 3))
    tear = coverage(w, h, polygon([(30, 8), (36, 20), (28, 30), (36, 40), (29, 56), (34, 56), (41, 40), (33, 30), (41, 20), (35, 8)]))
    cross = coverage(w, h, lambda x, y: (abs((x - 32) - (y - 32)) <= 2.2 or abs((x - 32) + (y - 32)) <= 2.2)
                     and 18 <= x <= 46 and 18 <= y <= 46)
    return [[round(255 * (1 - max(min(frame[y][x], 1 - tear[y][x]), cross[y][x]))) for x in range(w)] for y in range(h)]


def main():
    write_png(os.path.join(OUT, "icn_Brisquel_128.png"), 128, 128, program_icon(), "RGBA")
    write_png(os.path.join(OUT, "SoundImage160.png"), 160, 160, sound_image(), "RGBA")
    write_bmp(os.path.join(OUT, "ShinIcon.bmp"), 128, 128, gloss())
    write_bmp(os.path.join(OUT, "IconBackMsk128.bmp"), 128, 128, outline_mask())
    write_png(os.path.join(OUT, "errorpic.png"), 64, 64, error_picture(), "RGB")
    write_png(os.path.join(OUT, "errormsk.png"), 64, 64, error_mask(), "L")


if __name__ == "__main__":
    main()
