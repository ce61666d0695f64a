#!/usr/bin/env python3
"""Draws the windows' skin, content/UI/Skin/*.png, and its slicing table skin.json.

Re-run after changing a drawing below (Python 3, standard library only):

    python3 content/UI/Skin/generate_ui_skin.py            # rewrites the committed files
    python3 content/UI/Skin/generate_ui_skin.py --out DIR  # writes them into DIR instead

and commit the changed files with this one; a test draws them afresh into a temporary folder and
compares them byte for byte.

Two kinds of picture:

* Frames, drawn white (with grey where a shade belongs) so that an Image's colour tints them:
  rounded panels with a soft shadow, raised buttons with a darker lip under the face, round
  buttons, flat cards and tabs. skin.json gives each frame's nine-slice border in pixels (left,
  bottom, right, top): the corners keep their size and only the middle stretches, so one frame
  serves every window. The border includes the shadow's margin, so a framed rectangle's face sits
  a few pixels inside it (MARGINS below).
* Icons in their own colours (the four menus, the drawer, the back arrow, the camera, the
  speaker), 128 x 128 with a transparent margin.

Shapes are signed distance fields, so edges are antialiased by their distance to the pixel's
centre, and polygons are supersampled; everything is deterministic (no clock, no random numbers,
fixed PNG settings).
"""
import argparse
import json
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

# ---------------------------------------------------------------------------------------------
# Pictures: straight RGBA floats, painted with "over".


class Picture:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(w * h)]

    def paint(self, coverage, colour, box=None):
        """Paints `colour` (r, g, b, a in 0-1) where coverage(x, y) (0-1, pixel centre) says."""
        r, g, b, a = colour
        x0, y0, x1, y1 = box if box else (0, 0, self.w, self.h)
        x0, y0 = max(0, int(x0)), max(0, int(y0))
        x1, y1 = min(self.w, int(math.ceil(x1))), min(self.h, int(math.ceil(y1)))
        for y in range(y0, y1):
            row = y * self.w
            for x in range(x0, x1):
                c = coverage(x + 0.5, y + 0.5)
                if c <= 0:
                    continue
                sa = a * min(1.0, c)
                d = self.px[row + x]
                out = sa + d[3] * (1 - sa)
                if out <= 0:
                    continue
                k = d[3] * (1 - sa)
                d[0] = (r * sa + d[0] * k) / out
                d[1] = (g * sa + d[1] * k) / out
                d[2] = (b * sa + d[2] * k) / out
                d[3] = out

    def png(self):
        raw = bytearray()
        for y in range(self.h):
            raw.append(0)
            for x in range(self.w):
                r, g, b, a = self.px[y * self.w + x]
                if a <= 0:
                    # White under the transparent pixels: the frames are tinted white, and a
                    # filtered edge mixes with this colour, so black would fringe them.
                    raw += b"\xff\xff\xff\0"
                    continue
                raw += bytes(max(0, min(255, int(round(v * 255)))) for v in (r, g, b, a))

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xffffffff)

        header = struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) +
                chunk(b"IEND", b""))


# ---------------------------------------------------------------------------------------------
# Shapes: signed distances in pixels (negative inside), and coverage from them.


def rrect_sdf(x0, y0, x1, y1, r):
    cx, cy, hx, hy = (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2, (y1 - y0) / 2
    r = min(r, hx, hy)

    def sdf(x, y):
        qx, qy = abs(x - cx) - hx + r, abs(y - cy) - hy + r
        return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r
    return sdf


def circle_sdf(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def capsule_sdf(ax, ay, bx, by, r):
    dx, dy = bx - ax, by - ay
    ll = dx * dx + dy * dy or 1.0

    def sdf(x, y):
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / ll))
        return math.hypot(x - ax - t * dx, y - ay - t * dy) - r
    return sdf


def polygon_sdf(pts):
    n = len(pts)

    def sdf(x, y):
        d = float("inf")
        inside = False
        for i in range(n):
            ax, ay = pts[i]
            bx, by = pts[(i + 1) % n]
            ex, ey = bx - ax, by - ay
            wx, wy = x - ax, y - ay
            t = max(0.0, min(1.0, (wx * ex + wy * ey) / (ex * ex + ey * ey or 1.0)))
            d = min(d, math.hypot(wx - ex * t, wy - ey * t))
            if (ay > y) != (by > y) and x < ax + (y - ay) * ex / (ey or 1e-9):
                inside = not inside
        return -d if inside else d
    return sdf


def union(*sdfs):
    return lambda x, y: min(f(x, y) for f in sdfs)


def minus(a, b):
    return lambda x, y: max(a(x, y), -b(x, y))


def solid(sdf):
    """Antialiased coverage: one pixel of ramp across the edge."""
    return lambda x, y: max(0.0, min(1.0, 0.5 - sdf(x, y)))


def soft(sdf, blur):
    """A shadow's coverage: full inside, falling off smoothly over `blur` pixels outside."""
    def cov(x, y):
        d = sdf(x, y)
        if d <= 0:
            return 1.0
        t = d / blur
        return 0.0 if t >= 1 else (1 - t) * (1 - t) * (1 + 2 * t) * (1 - t) ** 0.5
    return cov


def shifted(sdf, dx, dy):
    return lambda x, y: sdf(x - dx, y - dy)


def ring(cx, cy, r_out, r_in):
    return minus(circle_sdf(cx, cy, r_out), circle_sdf(cx, cy, r_in))


def hexc(h, a=1.0):
    h = h.lstrip("#")
    return (int(h[0:2], 16) / 255, int(h[2:4], 16) / 255, int(h[4:6], 16) / 255, a)


SHADOW = hexc("#3a2a4a")  # a plum grey: shadows on the pastel field read warmer than black
WHITE = (1.0, 1.0, 1.0, 1.0)
LIP = (0.80, 0.80, 0.82, 1.0)  # the raised buttons' underside, tinted with the face
RIM = (0.90, 0.90, 0.92, 1.0)
INK = hexc("#4a3b52")

# ---------------------------------------------------------------------------------------------
# Frames. MARGINS: how far the face sits inside the framed rectangle, pixels (left, bottom,
# right, top), the room the shadow and the lip take.

FRAMES = {}


def frame(name, size, border, margins):
    def register(draw):
        FRAMES[name] = (size, border, margins, draw)
        return draw
    return register


@frame("panel", (128, 128), (44, 52, 44, 44), (5, 12, 5, 3))
def panel(p):
    """A window's rounded panel, its soft shadow falling below it, and a faint rim."""
    face = rrect_sdf(5, 3, 123, 116, 34)
    p.paint(soft(shifted(face, 0, 6), 9), SHADOW[:3] + (0.30,))
    p.paint(solid(face), RIM)
    p.paint(solid(rrect_sdf(7, 5, 121, 114, 32)), WHITE)


@frame("button", (96, 96), (30, 40, 30, 28), (4, 11, 4, 3))
def button(p):
    """A raised button: the face over a darker lip, a small shadow under both, a soft sheen."""
    face = rrect_sdf(4, 3, 92, 78, 24)
    lip = shifted(face, 0, 7)
    p.paint(soft(shifted(face, 0, 10), 5), SHADOW[:3] + (0.28,))
    p.paint(solid(lip), LIP)
    p.paint(solid(face), WHITE)


@frame("round", (128, 128), (64, 64, 64, 64), (6, 14, 6, 4))
def round_button(p):
    """A round button (a pill when stretched): face, lip and shadow as the raised button."""
    face = rrect_sdf(6, 4, 122, 110, 58)
    p.paint(soft(shifted(face, 0, 12), 7), SHADOW[:3] + (0.28,))
    p.paint(solid(shifted(face, 0, 8)), LIP)
    p.paint(solid(face), WHITE)


@frame("card", (64, 64), (22, 22, 22, 22), (0, 0, 0, 0))
def card(p):
    """A flat rounded card for sheets, rows and badges inside a window."""
    p.paint(solid(rrect_sdf(0, 0, 64, 64, 20)), WHITE)


@frame("disc", (128, 128), (64, 64, 64, 64), (0, 0, 0, 0))
def disc(p):
    """A plain disc (a pill when stretched): suns, hills, dots."""
    p.paint(solid(circle_sdf(64, 64, 64)), WHITE)


@frame("tab", (96, 64), (28, 8, 28, 28), (0, 0, 0, 0))
def tab(p):
    """A tab: rounded at the top, square at the bottom where it meets its page."""
    p.paint(solid(union(rrect_sdf(0, 0, 96, 64, 24), rrect_sdf(0, 32, 96, 64, 0))), WHITE)


@frame("outline", (64, 64), (22, 22, 22, 22), (0, 0, 0, 0))
def outline(p):
    """A rounded rim alone: a frame round a picture or a field."""
    p.paint(solid(minus(rrect_sdf(0, 0, 64, 64, 20), rrect_sdf(5, 5, 59, 59, 15))), WHITE)


# ---------------------------------------------------------------------------------------------
# Icons, in their own colours on transparent ground.

ICONS = {}


def icon(name):
    def register(draw):
        ICONS[name] = draw
        return draw
    return register


def supersampled(sdf, n=3):
    """Coverage of a shape with sharp corners, by n x n samples a pixel."""
    offsets = [(i + 0.5) / n - 0.5 for i in range(n)]

    def cov(x, y):
        hits = 0
        for oy in offsets:
            for ox in offsets:
                if sdf(x + ox, y + oy) <= 0:
                    hits += 1
        return hits / (n * n)
    return cov


def shade_of(c, f):
    return (c[0] * f, c[1] * f, c[2] * f, c[3])


@icon("icon_bag")
def bag(p):
    body = hexc("#f2a65a")
    p.paint(solid(minus(capsule_sdf(48, 44, 80, 44, 20), capsule_sdf(48, 44, 80, 44, 11))), shade_of(body, 0.78))
    p.paint(solid(rrect_sdf(24, 44, 104, 110, 22)), body)
    p.paint(solid(rrect_sdf(24, 44, 104, 66, 12)), shade_of(body, 0.88))
    p.paint(solid(rrect_sdf(54, 58, 74, 80, 6)), hexc("#fff3c4"))
    p.paint(solid(capsule_sdf(36, 92, 92, 92, 2.5)), (1, 1, 1, 0.45))


@icon("icon_collection")
def book(p):
    cover = hexc("#e58fb0")
    p.paint(solid(rrect_sdf(22, 18, 106, 112, 14)), shade_of(cover, 0.8))
    p.paint(solid(rrect_sdf(30, 22, 106, 104, 12)), hexc("#fff8ec"))
    p.paint(solid(rrect_sdf(22, 14, 98, 104, 14)), cover)
    p.paint(solid(rrect_sdf(22, 14, 36, 104, 6)), shade_of(cover, 0.85))
    star = [(67 + (22 if i % 2 == 0 else 9) * math.cos(math.radians(-90 + 36 * i)),
             58 + (22 if i % 2 == 0 else 9) * math.sin(math.radians(-90 + 36 * i))) for i in range(10)]
    p.paint(supersampled(polygon_sdf(star)), hexc("#fff3c4"), (40, 30, 96, 86))


@icon("icon_gacha")
def capsule_machine(p):
    glass = hexc("#bfe6f5")
    p.paint(solid(rrect_sdf(30, 70, 98, 114, 14)), hexc("#f2c14e"))
    p.paint(solid(rrect_sdf(30, 70, 98, 80, 6)), shade_of(hexc("#f2c14e"), 0.85))
    p.paint(solid(circle_sdf(64, 50, 36)), glass)
    for cx, cy, c in ((50, 58, "#f28585"), (74, 62, "#7fcf9a"), (62, 38, "#9db4f0"), (80, 42, "#f7b6cf")):
        p.paint(solid(circle_sdf(cx, cy, 10)), hexc(c))
    p.paint(solid(capsule_sdf(44, 30, 52, 24, 4)), (1, 1, 1, 0.7))
    p.paint(solid(ring(64, 50, 37, 33)), (1, 1, 1, 0.8))
    p.paint(solid(circle_sdf(64, 94, 9)), hexc("#fff8ec"))
    p.paint(solid(capsule_sdf(58, 94, 70, 94, 2.5)), shade_of(hexc("#f2c14e"), 0.7))


@icon("icon_camp")
def tent(p):
    canvas = hexc("#7fcf9a")
    p.paint(solid(capsule_sdf(16, 108, 112, 108, 5)), hexc("#c98b4a"))
    p.paint(supersampled(polygon_sdf([(64, 18), (110, 106), (18, 106)])), canvas, (14, 14, 114, 110))
    p.paint(supersampled(polygon_sdf([(64, 18), (110, 106), (64, 106)])), shade_of(canvas, 0.85), (60, 14, 114, 110))
    p.paint(supersampled(polygon_sdf([(64, 52), (84, 106), (44, 106)])), hexc("#4a6b52"), (40, 48, 88, 110))
    p.paint(solid(capsule_sdf(64, 20, 64, 8, 2.5)), hexc("#c98b4a"))
    p.paint(supersampled(polygon_sdf([(64, 6), (80, 11), (64, 16)])), hexc("#f28585"), (60, 2, 84, 20))


@icon("icon_coin")
def coin(p):
    """A point: a gold coin with a star stamped on it."""
    gold = hexc("#f7cf62")
    p.paint(solid(circle_sdf(64, 68, 52)), shade_of(gold, 0.8))
    p.paint(solid(circle_sdf(64, 62, 52)), gold)
    p.paint(solid(ring(64, 62, 42, 36)), shade_of(gold, 0.9))
    star = [(64 + (26 if i % 2 == 0 else 11) * math.cos(math.radians(-90 + 36 * i)),
             62 + (26 if i % 2 == 0 else 11) * math.sin(math.radians(-90 + 36 * i))) for i in range(10)]
    p.paint(supersampled(polygon_sdf(star)), hexc("#fff3c4"), (30, 28, 98, 96))
    p.paint(solid(capsule_sdf(36, 40, 46, 30, 4)), (1, 1, 1, 0.6))


@icon("icon_receive")
def receive(p):
    """The bag's receive: an arrow down into a tray."""
    p.paint(solid(capsule_sdf(64, 18, 64, 66, 9)), WHITE)
    p.paint(supersampled(polygon_sdf([(36, 58), (92, 58), (64, 88)])), WHITE, (30, 54, 98, 92))
    p.paint(solid(minus(rrect_sdf(18, 72, 110, 112, 12), rrect_sdf(32, 60, 96, 98, 6))), WHITE)


@icon("icon_menu")
def drawer(p):
    for y in (40, 64, 88):
        p.paint(solid(capsule_sdf(34, y, 94, y, 7)), WHITE)


@icon("icon_back")
def back(p):
    p.paint(solid(capsule_sdf(40, 64, 92, 64, 8)), WHITE)
    p.paint(solid(capsule_sdf(40, 64, 62, 42, 8)), WHITE)
    p.paint(solid(capsule_sdf(40, 64, 62, 86, 8)), WHITE)


@icon("icon_share")
def camera(p):
    p.paint(solid(rrect_sdf(46, 28, 82, 46, 6)), WHITE)
    p.paint(solid(rrect_sdf(20, 38, 108, 102, 16)), WHITE)
    p.paint(solid(circle_sdf(64, 70, 22)), hexc("#9db4f0"))
    p.paint(solid(circle_sdf(64, 70, 12)), hexc("#5d74c4"))
    p.paint(solid(circle_sdf(58, 64, 4)), (1, 1, 1, 0.9))


@icon("icon_sound")
def speaker(p):
    p.paint(supersampled(polygon_sdf([(28, 50), (46, 50), (70, 28), (70, 100), (46, 78), (28, 78)])), WHITE,
            (24, 24, 74, 104))
    # Two sound waves: rings cut to their right halves.
    for r in (22, 36):
        p.paint(solid(minus(ring(70, 64, r + 4, r - 4), lambda x, y: x - 78)), WHITE)


@icon("icon_check")
def check(p):
    p.paint(solid(capsule_sdf(30, 66, 54, 90, 9)), WHITE)
    p.paint(solid(capsule_sdf(54, 90, 98, 40, 9)), WHITE)


# ---------------------------------------------------------------------------------------------


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", default=HERE, help="folder for the PNGs and skin.json")
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    table = {}
    for name, (size, border, margins, draw) in FRAMES.items():
        pic = Picture(*size)
        draw(pic)
        with open(os.path.join(args.out, name + ".png"), "wb") as f:
            f.write(pic.png())
        table[name] = {"size": list(size), "border": list(border), "margins": list(margins)}
    for name, draw in ICONS.items():
        pic = Picture(128, 128)
        draw(pic)
        with open(os.path.join(args.out, name + ".png"), "wb") as f:
            f.write(pic.png())
        table[name] = {"size": [128, 128], "border": [0, 0, 0, 0], "margins": [0, 0, 0, 0]}
    with open(os.path.join(args.out, "skin.json"), "w", encoding="utf-8") as f:
        json.dump(table, f, indent=1, sort_keys=True)
        f.write("\n")


if __name__ == "__main__":
    main()
