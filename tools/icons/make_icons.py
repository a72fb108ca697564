#!/usr/bin/env python3
"""Draws Paivo's own fallback icons (toolbar, tree, application) as PNG files.

The desktop's icon theme is preferred at run time; these pictures stand in when a
theme lacks an icon. Each is drawn on a small grid of shapes, so the script needs
nothing but the standard library. Run it to regenerate ui/icons/.

    make_icons.py [OUT]                      every icon at its own size into OUT (ui/icons)
    make_icons.py --app-icon OUT SIZE...     the application icon at each size, as an
                                             icon theme lays it out: OUT/SIZExSIZE/apps/paivo.png

The build draws the application icon at the usual theme sizes with the second form,
so the package needs no pictures checked in beyond ui/icons/.
"""
import math
import os
import struct
import sys
import zlib


def png(path, size, pixels):
    raw = b"".join(b"\x00" + bytes(v for px in row for v in px) for row in pixels)
    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


class Canvas:
    def __init__(self, size):
        self.size = size
        self.px = [[(0, 0, 0, 0)] * size for _ in range(size)]

    def put(self, x, y, c):
        if 0 <= x < self.size and 0 <= y < self.size:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, c):
        s = self.size
        for y in range(int(y0 * s), int(y1 * s)):
            for x in range(int(x0 * s), int(x1 * s)):
                self.put(x, y, c)

    def disc(self, cx, cy, r, c, inner=0.0):
        s = self.size
        for y in range(s):
            for x in range(s):
                d = math.hypot((x + 0.5) / s - cx, (y + 0.5) / s - cy)
                if inner <= d <= r:
                    self.put(x, y, c)

    def polygon(self, pts, c):
        s = self.size
        for y in range(s):
            for x in range(s):
                px, py = (x + 0.5) / s, (y + 0.5) / s
                inside = False
                j = len(pts) - 1
                for i in range(len(pts)):
                    xi, yi = pts[i]
                    xj, yj = pts[j]
                    if (yi > py) != (yj > py) and px < (xj - xi) * (py - yi) / (yj - yi) + xi:
                        inside = not inside
                    j = i
                if inside:
                    self.put(x, y, c)


INK = (40, 60, 90, 255)
PAPER = (250, 246, 232, 255)
GOLD = (235, 180, 40, 255)
BLUE = (60, 120, 200, 255)
GREEN = (70, 150, 80, 255)
RED = (200, 70, 60, 255)


def folder(c):
    c.rect(0.08, 0.25, 0.45, 0.35, GOLD)
    c.rect(0.08, 0.32, 0.92, 0.82, GOLD)
    c.rect(0.12, 0.40, 0.88, 0.78, (250, 210, 90, 255))


def reload(c):
    c.disc(0.5, 0.52, 0.36, GREEN, inner=0.24)
    c.rect(0.5, 0.10, 0.95, 0.52, (0, 0, 0, 0))
    c.polygon([(0.55, 0.05), (0.85, 0.27), (0.55, 0.45)], GREEN)


def star(c):
    pts = []
    for i in range(10):
        r = 0.44 if i % 2 == 0 else 0.18
        a = -math.pi / 2 + i * math.pi / 5
        pts.append((0.5 + r * math.cos(a), 0.53 + r * math.sin(a)))
    c.polygon(pts, GOLD)


def gear(c):
    for i in range(8):
        a = i * math.pi / 4
        x, y = 0.5 + 0.34 * math.cos(a), 0.5 + 0.34 * math.sin(a)
        c.disc(x, y, 0.09, INK)
    c.disc(0.5, 0.5, 0.32, INK, inner=0.12)


def info(c):
    c.disc(0.5, 0.5, 0.44, BLUE)
    c.rect(0.44, 0.42, 0.56, 0.78, PAPER)
    c.disc(0.5, 0.28, 0.07, PAPER)


def home(c):
    c.polygon([(0.5, 0.1), (0.92, 0.5), (0.08, 0.5)], RED)
    c.rect(0.2, 0.48, 0.8, 0.88, (230, 225, 210, 255))
    c.rect(0.42, 0.62, 0.58, 0.88, INK)


def book(c):
    c.rect(0.18, 0.10, 0.84, 0.90, BLUE)
    c.rect(0.26, 0.14, 0.80, 0.86, PAPER)
    c.rect(0.34, 0.30, 0.72, 0.36, INK)
    c.rect(0.34, 0.46, 0.72, 0.52, INK)
    c.rect(0.34, 0.62, 0.64, 0.68, INK)


def branch(c):
    c.rect(0.10, 0.20, 0.46, 0.34, GOLD)
    c.rect(0.10, 0.30, 0.90, 0.84, GOLD)


def app(c):
    # A boat of ink on a page: the reader's own mark.
    c.rect(0.06, 0.06, 0.94, 0.94, PAPER)
    c.polygon([(0.15, 0.58), (0.85, 0.58), (0.70, 0.78), (0.30, 0.78)], INK)
    c.polygon([(0.50, 0.16), (0.50, 0.56), (0.24, 0.56)], (190, 40, 40, 255))
    c.rect(0.49, 0.14, 0.53, 0.58, INK)
    for i in range(5):
        y = 0.84 + 0.02 * (i % 2)
        c.rect(0.12 + i * 0.16, y, 0.22 + i * 0.16, y + 0.03, BLUE)


ICONS = {
    "open": (folder, 32), "reload": (reload, 32), "favourite": (star, 32), "settings": (gear, 32),
    "fileinfo": (info, 32), "home": (home, 32), "book": (book, 16), "branch": (branch, 16), "paivo": (app, 64),
}


def draw(name, size):
    make, _ = ICONS[name]
    c = Canvas(size)
    make(c)
    return c.px


def app_icons(out, sizes):
    for size in sizes:
        folder = os.path.join(out, "%dx%d" % (size, size), "apps")
        os.makedirs(folder, exist_ok=True)
        png(os.path.join(folder, "paivo.png"), size, draw("paivo", size))


def main():
    if len(sys.argv) > 2 and sys.argv[1] == "--app-icon":
        app_icons(sys.argv[2], [int(s) for s in sys.argv[3:]])
        return
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "ui", "icons")
    os.makedirs(out, exist_ok=True)
    for name, (_, size) in ICONS.items():
        png(os.path.join(out, name + ".png"), size, draw(name, size))


if __name__ == "__main__":
    main()
