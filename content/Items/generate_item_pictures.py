#!/usr/bin/env python3
"""Draws the 156 item pictures, content/Items/Textures/Item/Item_<id>.png.

Re-run after changing a drawing below (Python 3, standard library only):

    python3 content/Items/generate_item_pictures.py            # rewrites the committed pictures
    python3 content/Items/generate_item_pictures.py --out DIR  # writes them into DIR instead

and commit the changed PNGs with this file; a test regenerates them into a temporary folder and
compares them byte for byte, so the pictures and their recipe cannot drift apart.

Each picture is 128 x 128 RGBA on a transparent background: flat-shaded facets drawn opaque at
4 x 4 samples a pixel and averaged down (that average is the only source of partial alpha, so
the edges are antialiased and the interiors stay crisp). The ids, types and rarities follow
content/Master/ItemMaster; each item has its own drawing after its name there. Every item gets a
dark outline; rarity adds sparkles (one per rarity step above 1) and, at rarity 5, a gold rim.
Output is deterministic: no clock, the random numbers come from seeded generators, and the PNG
is written with fixed filter and compression settings.
"""
import argparse
import math
import os
import random
import struct
import sys
import zlib

SIZE = 128  # output pixels a side
SS = 4  # samples a pixel a side
W = SIZE * SS
LIGHT = (-0.55, -0.83)  # towards the light, image coordinates (y down): upper left
OUTLINE = (58, 40, 52)
GOLD = (246, 196, 58)
HERE = os.path.dirname(os.path.abspath(__file__))
MASTER = os.path.join(HERE, "..", "Master", "ItemMaster")


def rgb(h):
    return ((h >> 16) & 255, (h >> 8) & 255, h & 255)


def shade(c, f):
    """f < 1 darkens towards black, f > 1 lightens towards white."""
    if f >= 1:
        t = min(f - 1, 1)
        return tuple(int(round(v + (255 - v) * t)) for v in c)
    return tuple(int(round(v * max(f, 0))) for v in c)


def mix(a, b, t):
    return tuple(int(round(x + (y - x) * t)) for x, y in zip(a, b))


# ---------------------------------------------------------------------------------------------
# Geometry: everything in output-pixel coordinates (0..128), turned into sample-row spans.


def poly_spans(pts):
    """Even-odd fill of a polygon as (row, x0, x1) spans over sample centres."""
    rows = {}
    n = len(pts)
    for i in range(n):
        x0, y0 = pts[i][0] * SS, pts[i][1] * SS
        x1, y1 = pts[(i + 1) % n][0] * SS, pts[(i + 1) % n][1] * SS
        if y0 == y1:
            continue
        if y0 > y1:
            x0, y0, x1, y1 = x1, y1, x0, y0
        ya = max(math.ceil(y0 - 0.5), 0)
        yb = min(math.ceil(y1 - 0.5), W)
        slope = (x1 - x0) / (y1 - y0)
        for y in range(ya, yb):
            rows.setdefault(y, []).append(x0 + (y + 0.5 - y0) * slope)
    spans = []
    for y, xs in rows.items():
        xs.sort()
        for j in range(0, len(xs) - 1, 2):
            a = min(max(math.ceil(xs[j] - 0.5), 0), W)
            b = min(max(math.ceil(xs[j + 1] - 0.5), 0), W)
            if a < b:
                spans.append((y, a, b))
    return spans


def ngon(cx, cy, rx, ry, n, rot=0.0, a0=0.0, a1=360.0):
    """n points on an ellipse (rot in degrees), evenly from angle a0 (closed when a1 - a0 = 360)."""
    cr, sr = math.cos(math.radians(rot)), math.sin(math.radians(rot))
    closed = abs(a1 - a0 - 360) < 1e-9
    out = []
    for i in range(n if closed else n + 1):
        a = math.radians(a0 + (a1 - a0) * i / n)
        x, y = rx * math.cos(a), ry * math.sin(a)
        out.append((cx + x * cr - y * sr, cy + x * sr + y * cr))
    return out


def rotate(pts, cx, cy, deg):
    c, s = math.cos(math.radians(deg)), math.sin(math.radians(deg))
    return [(cx + (x - cx) * c - (y - cy) * s, cy + (x - cx) * s + (y - cy) * c) for x, y in pts]


def bez(p0, p1, p2, n=12):
    out = []
    for i in range(n + 1):
        t = i / n
        u = 1 - t
        out.append((u * u * p0[0] + 2 * u * t * p1[0] + t * t * p2[0], u * u * p0[1] + 2 * u * t * p1[1] + t * t * p2[1]))
    return out


def bez3(p0, p1, p2, p3, n=16):
    out = []
    for i in range(n + 1):
        t = i / n
        u = 1 - t
        out.append((u ** 3 * p0[0] + 3 * u * u * t * p1[0] + 3 * u * t * t * p2[0] + t ** 3 * p3[0],
                    u ** 3 * p0[1] + 3 * u * u * t * p1[1] + 3 * u * t * t * p2[1] + t ** 3 * p3[1]))
    return out


def star_pts(cx, cy, ro, ri, n, rot=-90.0):
    out = []
    for i in range(2 * n):
        a = math.radians(rot + 180.0 * i / n)
        r = ro if i % 2 == 0 else ri
        out.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return out


def rrect_pts(x0, y0, x1, y1, r, n=4):
    r = min(r, (x1 - x0) / 2, (y1 - y0) / 2)
    out = []
    for cx, cy, a in ((x1 - r, y0 + r, 270), (x1 - r, y1 - r, 0), (x0 + r, y1 - r, 90), (x0 + r, y0 + r, 180)):
        out += ngon(cx, cy, r, r, n, 0, a, a + 90)
    return out


def centroid(pts):
    return (sum(p[0] for p in pts) / len(pts), sum(p[1] for p in pts) / len(pts))


class Pic:
    """A picture as a list of opaque fills in painting order."""

    def __init__(self):
        self.ops = []

    def poly(self, pts, c):
        self.ops.append((c, poly_spans(pts)))

    def facet(self, pts, c, k=0.32, centre=None, jitter=None):
        """Fan of flat triangles from a point nudged towards the light, each lit by its edge's
        outward direction: the low-poly look. pts must be star-shaped about the centre."""
        if centre is None:
            mx, my = centroid(pts)
            size = max(max(p[0] for p in pts) - min(p[0] for p in pts), max(p[1] for p in pts) - min(p[1] for p in pts))
            centre = (mx + LIGHT[0] * size * 0.12, my + LIGHT[1] * size * 0.12)
        n = len(pts)
        for i in range(n):
            a, b = pts[i], pts[(i + 1) % n]
            mx, my = (a[0] + b[0]) / 2 - centre[0], (a[1] + b[1]) / 2 - centre[1]
            d = math.hypot(mx, my) or 1
            f = 1 + k * (mx * LIGHT[0] + my * LIGHT[1]) / d
            if jitter:
                f += (jitter.random() - 0.5) * 0.12
            self.poly([centre, a, b], shade(c, f))

    def ell(self, cx, cy, rx, ry, c, rot=0.0, n=40):
        self.poly(ngon(cx, cy, rx, ry, n, rot), c)

    def line(self, pts, w, c, caps=True):
        h = w / 2
        for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
            dx, dy = x1 - x0, y1 - y0
            d = math.hypot(dx, dy) or 1
            nx, ny = -dy / d * h, dx / d * h
            self.poly([(x0 + nx, y0 + ny), (x1 + nx, y1 + ny), (x1 - nx, y1 - ny), (x0 - nx, y0 - ny)], c)
        joints = pts if caps else pts[1:-1]
        for x, y in joints:
            self.ell(x, y, h, h, c, n=16)

    def star(self, cx, cy, ro, ri, n, c, rot=-90.0, k=0.3):
        self.facet(star_pts(cx, cy, ro, ri, n, rot), c, k, centre=(cx, cy))

    def gloss(self, cx, cy, rx, ry, rot=-35.0, c=(255, 255, 255)):
        self.ell(cx, cy, rx, ry, c, rot, n=20)

    def sparkle(self, cx, cy, r, c=(255, 250, 225)):
        self.poly(star_pts(cx, cy, r, r * 0.28, 4, -90), c)


# ---------------------------------------------------------------------------------------------
# Reusable drawings.


def leaf(p, base, tip, w, c, vein=True, bend=0.0, serrate=0, stem=0.0):
    """A leaf from base to tip, w at its widest; left half lit, right half shaded."""
    bx, by = base
    tx, ty = tip
    dx, dy = tx - bx, ty - by
    d = math.hypot(dx, dy)
    nx, ny = -dy / d, dx / d
    mid = (bx + dx * 0.45 + nx * bend, by + dy * 0.45 + ny * bend)
    n = 14
    left, right = [], []
    for i in range(n + 1):
        t = i / n
        sx = (1 - t) ** 2 * bx + 2 * (1 - t) * t * mid[0] + t * t * tx
        sy = (1 - t) ** 2 * by + 2 * (1 - t) * t * mid[1] + t * t * ty
        half = w / 2 * math.sin(math.pi * t) ** 0.8 * (1.0 - 0.25 * t)
        if serrate and 0 < i < n:
            half *= 1.0 if i % 2 else 0.78
        left.append((sx + nx * half, sy + ny * half))
        right.append((sx - nx * half, sy - ny * half))
    rib = [((1 - i / n) ** 2 * bx + 2 * (1 - i / n) * (i / n) * mid[0] + (i / n) ** 2 * tx,
            (1 - i / n) ** 2 * by + 2 * (1 - i / n) * (i / n) * mid[1] + (i / n) ** 2 * ty) for i in range(n + 1)]
    lit_left = nx * LIGHT[0] + ny * LIGHT[1] > 0
    p.poly(left + rib[::-1], shade(c, 1.12 if lit_left else 0.86))
    p.poly(right + rib[::-1], shade(c, 0.86 if lit_left else 1.12))
    if vein:
        p.line(rib[1:-2], 1.6, shade(c, 0.7))
    if stem:
        p.line([base, (bx - dx / d * stem, by - dy / d * stem)], 3, shade(c, 0.65))


def flower(p, cx, cy, n, length, width, c, centre_c, centre_r, rot=-90.0, rounder=False):
    for i in range(n):
        a = math.radians(rot + 360.0 * i / n)
        tip = (cx + math.cos(a) * length, cy + math.sin(a) * length)
        petal_c = c[i % len(c)] if isinstance(c, list) else c
        if rounder:
            ex, ey = cx + math.cos(a) * length * 0.6, cy + math.sin(a) * length * 0.6
            p.facet(ngon(ex, ey, length * 0.45, width / 2, 8, math.degrees(a)), petal_c, 0.25)
        else:
            leaf(p, (cx, cy), tip, width, petal_c, vein=False)
    p.facet(ngon(cx, cy, centre_r, centre_r, 8, 10), centre_c, 0.3)


def rock(p, cx, cy, rx, ry, c, seed, n=9, k=0.34):
    rng = random.Random(seed)
    pts = []
    for i in range(n):
        a = 2 * math.pi * (i + rng.random() * 0.5) / n
        r = 0.82 + rng.random() * 0.22
        pts.append((cx + math.cos(a) * rx * r, cy + math.sin(a) * ry * r))
    p.facet(pts, c, k, jitter=rng)
    return pts


def specks(p, cx, cy, rx, ry, c, seed, count, size):
    rng = random.Random(seed)
    for _ in range(count):
        a = rng.random() * 2 * math.pi
        r = math.sqrt(rng.random()) * 0.7
        x, y = cx + math.cos(a) * rx * r, cy + math.sin(a) * ry * r
        p.facet(ngon(x, y, size * (0.7 + rng.random() * 0.5), size * (0.6 + rng.random() * 0.4), 5, rng.random() * 90), c, 0.4)


def crystal(p, bx, by, w, h, c, tilt=0.0):
    """A hexagonal crystal standing on (bx, by): a lit face, a shaded face and a pointed tip."""
    tip = h * 0.28
    pts_l = [(bx - w / 2, by), (bx, by + w * 0.12), (bx, by - h + tip * 0.3), (bx - w / 2, by - h + tip)]
    pts_r = [(bx, by + w * 0.12), (bx + w / 2, by), (bx + w / 2, by - h + tip), (bx, by - h + tip * 0.3)]
    tip_l = [(bx - w / 2, by - h + tip), (bx, by - h + tip * 0.3), (bx, by - h)]
    tip_r = [(bx, by - h + tip * 0.3), (bx + w / 2, by - h + tip), (bx, by - h)]
    for pts, f in ((pts_l, 1.05), (pts_r, 0.78), (tip_l, 1.35), (tip_r, 1.0)):
        p.poly(rotate(pts, bx, by, tilt), shade(c, f))
    p.line(rotate([(bx - w * 0.28, by - h * 0.2), (bx - w * 0.28, by - h * 0.62)], bx, by, tilt), w * 0.1, shade(c, 1.6))


def gem_table(p, cx, cy, rx, ry, n, c, rot=0.0, inner=0.55):
    """A cut stone seen from above: a ring of bevel facets round a light table."""
    outer = ngon(cx, cy, rx, ry, n, rot)
    tab = ngon(cx - rx * 0.06, cy - ry * 0.06, rx * inner, ry * inner, n, rot)
    for i in range(n):
        a, b = outer[i], outer[(i + 1) % n]
        mx, my = (a[0] + b[0]) / 2 - cx, (a[1] + b[1]) / 2 - cy
        d = math.hypot(mx, my) or 1
        f = 1 + 0.38 * (mx * LIGHT[0] + my * LIGHT[1]) / d
        p.poly([a, b, tab[(i + 1) % n], tab[i]], shade(c, f))
    p.facet(tab, shade(c, 1.22), 0.15)
    p.poly([tab[n // 2], tab[n // 2 + 1], (cx, cy)], shade(c, 1.5))


def brilliant(p, cx, cy, w, h, c):
    """A brilliant-cut stone from the side: crown above the girdle, pavilion down to a point."""
    top, girdle, bottom = cy - h * 0.42, cy - h * 0.12, cy + h * 0.55
    t = w * 0.28
    crown = [(cx - w / 2, girdle), (cx - t, top), (cx + t, top), (cx + w / 2, girdle)]
    p.poly([crown[0], crown[1], (cx - t * 0.3, girdle)], shade(c, 1.25))
    p.poly([crown[1], crown[2], (cx + t * 0.3, girdle), (cx - t * 0.3, girdle)], shade(c, 1.5))
    p.poly([crown[2], crown[3], (cx + t * 0.3, girdle)], shade(c, 0.95))
    xs = [cx - w / 2, cx - w / 4, cx, cx + w / 4, cx + w / 2]
    fs = [1.1, 0.9, 0.75, 0.62]
    for i in range(4):
        p.poly([(xs[i], girdle), (xs[i + 1], girdle), (cx, bottom)], shade(c, fs[i]))
    p.line([(cx - w / 2, girdle), (cx + w / 2, girdle)], 1.4, shade(c, 1.6))


def mushroom(p, cx, base, cap_w, cap_h, stem_w, stem_h, cap_c, stem_c=(236, 226, 204), spots=None, gill=None,
             rot=0.0, flat=0.0):
    top = base - stem_h
    stem = [(cx - stem_w / 2, base), (cx - stem_w * 0.42, top), (cx + stem_w * 0.42, top), (cx + stem_w / 2, base)]
    p.poly(rotate(stem, cx, base, rot), stem_c)
    p.poly(rotate([stem[0], stem[1], (cx, top), (cx, base)], cx, base, rot), shade(stem_c, 1.15))
    gy = top + cap_h * 0.12
    p.ell(*rotate([(cx, gy)], cx, base, rot)[0], cap_w / 2 * 0.92, cap_h * 0.2, gill or shade(cap_c, 0.6), rot)
    dome = [(cx + cap_w / 2, gy)] + ngon(cx, gy, cap_w / 2, cap_h, 10, 0, 0, -180)[1:]
    if flat:
        dome = [(x, max(y, gy - cap_h * (1 - flat))) for x, y in dome]
    dome = rotate(dome, cx, base, rot)
    p.facet(dome, cap_c, 0.3, centre=rotate([(cx - cap_w * 0.08, gy - cap_h * 0.15)], cx, base, rot)[0])
    for sx, sy, sr in spots or []:
        x, y = rotate([(cx + sx * cap_w / 2, gy - sy * cap_h)], cx, base, rot)[0]
        p.ell(x, y, sr, sr * 0.8, (250, 246, 236), rot, n=12)


def feather(p, base, tip, w, c, bend=10.0, c2=None, barbs=3, eye=None):
    bx, by = base
    tx, ty = tip
    dx, dy = tx - bx, ty - by
    d = math.hypot(dx, dy)
    nx, ny = -dy / d, dx / d
    ctrl = (bx + dx * 0.5 + nx * bend, by + dy * 0.5 + ny * bend)
    shaft = bez(base, ctrl, tip, 16)
    left, right = [], []
    for i, (sx, sy) in enumerate(shaft):
        t = i / 16
        if t < 0.18:
            continue
        half = w / 2 * math.sin(math.pi * min((t - 0.18) / 0.82 * 0.92 + 0.04, 1)) ** 0.6
        left.append((sx + nx * half, sy + ny * half))
        right.append((sx - nx * half * 0.9, sy - ny * half * 0.9))
    start = shaft[3]
    lit_left = nx * LIGHT[0] + ny * LIGHT[1] > 0
    pl = [start] + left + [tip] + shaft[::-1][:-3]
    pr = [start] + right + [tip] + shaft[::-1][:-3]
    p.poly(pl, shade(c, 1.1 if lit_left else 0.84))
    p.poly(pr, shade(c2 or c, 0.84 if lit_left else 1.1))
    for j in range(barbs):
        i = 6 + j * (8 // max(barbs, 1))
        sx, sy = shaft[min(i, 15)]
        p.line([(sx, sy), (sx + nx * w * 0.42 + dx / d * 6, sy + ny * w * 0.42 + dy / d * 6)], 1.4, shade(c, 0.7))
    if eye:
        ex, ey = shaft[12]
        for r, ec in zip((w * 0.36, w * 0.25, w * 0.14), eye):
            p.ell(ex, ey, r * 1.15, r, ec, math.degrees(math.atan2(dy, dx)), 16)
    p.line(shaft, 2.2, shade(c, 1.4) if sum(c) < 600 else shade(c, 0.72))


def bottle(p, cx, cy, glass, fill, level=0.55, w=40, h=52, neck=12, cork=(170, 118, 70)):
    x0, x1, y0, y1 = cx - w / 2, cx + w / 2, cy - h / 2 + 10, cy + h / 2 + 10
    p.poly(rrect_pts(cx - neck / 2, y0 - 16, cx + neck / 2, y0 + 4, 2), shade(glass, 0.95))
    p.poly(rrect_pts(cx - neck / 2 - 2, y0 - 24, cx + neck / 2 + 2, y0 - 14, 2), cork)
    p.poly(rrect_pts(cx - neck / 2 - 2, y0 - 24, cx, y0 - 14, 2), shade(cork, 1.15))
    body = rrect_pts(x0, y0, x1, y1, w * 0.3)
    p.poly(body, glass)
    fy = y1 - (y1 - y0) * level
    inside = rrect_pts(x0 + 3, y0 + 3, x1 - 3, y1 - 3, w * 0.26)
    p.poly(clip_below(inside, fy), fill)
    p.line([(x0 + 7, y0 + 8), (x0 + 7, y1 - 12)], 3.5, shade(glass, 1.6))
    return (x0, y0, x1, y1, fy)


def clip_below(pts, fy):
    """The part of a convex polygon below the line y = fy."""
    out = []
    n = len(pts)
    for i in range(n):
        a, b = pts[i], pts[(i + 1) % n]
        ina, inb = a[1] >= fy, b[1] >= fy
        if ina:
            out.append(a)
        if ina != inb:
            t = (fy - a[1]) / (b[1] - a[1])
            out.append((a[0] + (b[0] - a[0]) * t, fy))
    return out


def drop_pts(cx, cy, r, n=24):
    """A water drop, point up, round part centred on (cx, cy)."""
    out = [(cx, cy - r * 2.0)]
    for i in range(n + 1):
        a = math.radians(-30 + 240 * i / n)
        out.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return out


def heart_pts(cx, cy, s, n=40):
    out = []
    for i in range(n):
        t = 2 * math.pi * i / n
        x = 16 * math.sin(t) ** 3
        y = -(13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t))
        out.append((cx + x * s, cy + y * s))
    return out


def gear_pts(cx, cy, r, teeth, depth):
    out = []
    for i in range(teeth * 4):
        a = 2 * math.pi * (i + 0.5) / (teeth * 4)
        rr = r if (i // 2) % 2 == 0 else r - depth
        out.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    return out


def stars_in(p, cx, cy, rx, ry, seed, count, c=(255, 246, 200), size=3.2):
    rng = random.Random(seed)
    for _ in range(count):
        a = rng.random() * 2 * math.pi
        r = math.sqrt(rng.random()) * 0.8
        p.sparkle(cx + math.cos(a) * rx * r, cy + math.sin(a) * ry * r, size * (0.7 + rng.random() * 0.6), c)


def ring(p, cx, cy, r_out, r_in, c, n=36):
    """An annulus as one even-odd polygon: outer loop, then the inner loop back."""
    outer = ngon(cx, cy, r_out, r_out, n)
    inner = ngon(cx, cy, r_in, r_in, n)
    p.poly(outer + [outer[0], inner[0]] + inner[::-1] + [inner[0]], c)


# ---------------------------------------------------------------------------------------------
# The items, by id. Each draws into the middle of the picture, roughly within 14..114.

ITEMS = {}


def item(i):
    def register(f):
        ITEMS[i] = f
        return f
    return register


# --- 1: plants ---------------------------------------------------------------------------------

def acorn(p, body, cap):
    p.facet(ngon(64, 74, 27, 33, 10, 90), body)
    p.gloss(53, 76, 4, 9, -10, shade(body, 1.5))
    p.facet([(34, 58)] + ngon(64, 58, 31, 22, 8, 0, 180, 360)[1:] + [(94, 58), (88, 64), (40, 64)], cap, 0.25)
    for x in range(40, 90, 8):
        p.line([(x, 50), (x + 4, 60)], 1.4, shade(cap, 0.7))
    p.line([(64, 37), (68, 24)], 5, shade(cap, 0.7))


@item(1)
def _(p):
    acorn(p, rgb(0xb8733a), rgb(0x7a5430))


@item(2)
def _(p):
    c = rgb(0x9a6238)
    p.facet(ngon(64, 68, 28, 40, 10, 90), shade(c, 0.62))
    # Scales overlap downwards: the lower rows first, each row half covering the one below.
    for row in range(6, -1, -1):
        y = 34 + row * 10
        half = 30 * math.sin(math.pi * (row + 1.2) / 8.4)
        count = 3 if row in (0, 6) else 4
        for j in range(count):
            x = 64 + (j - (count - 1) / 2) * half * 2 / count
            sc = shade(c, 1.0 + 0.1 * ((j + row) % 2))
            p.poly([(x - 8, y), (x + 8, y)] + ngon(x, y, 8, 9, 6, 0, 0, 180)[1:-1], sc)
            p.poly([(x - 8, y), (x, y), (x, y + 9), (x - 5, y + 7)], shade(sc, 1.15))
    p.line([(64, 28), (60, 14)], 4, rgb(0x6b4a2a))


def clover(p, leaves, c, stem_c):
    p.line(bez((64, 66), (70, 90), (60, 112)), 4, stem_c)
    for i in range(leaves):
        a = -90 + 360 * i / leaves + (45 if leaves == 4 else 0)
        r = math.radians(a)
        hx, hy = 64 + math.cos(r) * 17, 64 + math.sin(r) * 17
        for side in (-1, 1):
            rs = r + side * 0.5
            p.facet(ngon(64 + math.cos(rs) * 20, 64 + math.sin(rs) * 20, 13, 13, 8, a), c, 0.28)
        p.line([(64, 64), (hx * 1.3 - 64 * 0.3, hy * 1.3 - 64 * 0.3)], 1.6, shade(c, 0.7))
    p.ell(64, 64, 4, 4, shade(c, 0.8))


@item(3)
def _(p):
    clover(p, 3, rgb(0x5cae45), rgb(0x4a8a36))


@item(4)
def _(p):
    p.line(bez((64, 70), (56, 96), (66, 116)), 4.5, rgb(0x5a9a3c))
    leaf(p, (62, 104), (32, 84), 12, rgb(0x5a9a3c), serrate=1)
    flower(p, 64, 50, 16, 30, 9, [rgb(0xf8d22c), rgb(0xf2c21e)], rgb(0xe0a010), 9)


@item(5)
def _(p):
    p.line(bez((40, 116), (52, 70), (80, 40)), 3.5, rgb(0x7ea04a))
    head = bez((60, 62), (74, 40), (96, 22), 8)
    for i, (x, y) in enumerate(head):
        p.facet(ngon(x, y, 11 - abs(i - 4) * 1.2, 11 - abs(i - 4) * 1.2, 7, i * 20), rgb(0xc8d88a), 0.25)
    for i, (x, y) in enumerate(head[1:-1:2]):
        p.line([(x - 6, y + 4), (x - 14, y + 8)], 1.3, rgb(0xe6eebb))
    leaf(p, (46, 98), (22, 86), 10, rgb(0x7ea04a), vein=False)


@item(6)
def _(p):
    leaf(p, (44, 100), (92, 26), 50, rgb(0xe06a2a), bend=8, stem=12)
    p.line([(56, 78), (44, 70)], 1.5, rgb(0xa8471a))
    p.line([(66, 64), (54, 54)], 1.5, rgb(0xa8471a))
    p.line([(60, 72), (74, 76)], 1.5, rgb(0xa8471a))


@item(7)
def _(p):
    c = rgb(0x8a5d36)
    p.line([(24, 98), (64, 66), (104, 34)], 6, c)
    p.line([(64, 66), (70, 40)], 4, c)
    p.line([(84, 50), (102, 56)], 3.5, c)
    p.line([(44, 82), (36, 66)], 3.5, c)
    p.line([(26, 96), (64, 66)], 2, shade(c, 1.3), caps=False)
    leaf(p, (70, 40), (84, 20), 12, rgb(0x78b04a), vein=False)


@item(8)
def _(p):
    c = rgb(0x6f9a58)
    p.line(bez((64, 116), (62, 80), (64, 40)), 3.5, shade(c, 0.75))
    leaf(p, (64, 60), (32, 30), 20, c, serrate=1)
    leaf(p, (64, 52), (96, 24), 20, c, serrate=1)
    leaf(p, (64, 80), (30, 76), 18, shade(c, 0.95), serrate=1)
    leaf(p, (64, 84), (98, 80), 18, shade(c, 0.95), serrate=1)
    leaf(p, (64, 46), (66, 14), 16, shade(c, 1.05), serrate=1)


@item(9)
def _(p):
    leaf(p, (64, 110), (34, 80), 22, rgb(0x4f9a48))
    leaf(p, (64, 110), (96, 84), 22, rgb(0x4f9a48))
    p.line(bez((64, 110), (60, 80), (64, 60)), 3, rgb(0x4f9a48))
    v = rgb(0x8656c4)
    for a, ln in ((-90, 24), (-20, 22), (200, 22), (50, 26), (130, 26)):
        r = math.radians(a)
        leaf(p, (64, 50), (64 + math.cos(r) * ln, 50 + math.sin(r) * ln), 20 if a > 0 else 17, v if a < 40 else shade(v, 1.2), vein=False)
    p.ell(64, 50, 4.5, 4.5, rgb(0xf4d23c))


@item(10)
def _(p):
    stalk = rgb(0xe8d6b0)
    p.poly([(56, 116), (60, 46), (68, 46), (72, 116)], stalk)
    p.poly([(56, 116), (60, 46), (64, 46), (64, 116)], shade(stalk, 1.1))
    for y in (66, 84, 102):
        p.poly([(53, y + 6), (64, y - 6), (75, y + 6), (64, y + 2)], rgb(0x8a5a3a))
    p.facet(ngon(64, 34, 10, 20, 10, 90), rgb(0xa57850), 0.3)
    for y in range(20, 50, 6):
        p.line([(56, y), (72, y)], 1.3, rgb(0x6c4a30))


@item(11)
def _(p):
    p.line(bez((64, 76), (58, 98), (62, 116)), 3.5, rgb(0x5e9a46))
    leaf(p, (62, 100), (34, 96), 12, rgb(0x5e9a46), vein=False)
    leaf(p, (62, 96), (90, 90), 12, rgb(0x5e9a46), vein=False)
    for i in range(9):
        a = math.radians(200 + i * 17.5)
        x, y = 64 + math.cos(a) * 24, 70 + math.sin(a) * 22
        leaf(p, (64, 72), (x, y), 14, rgb(0xe47aa8) if i % 2 else rgb(0xd95b95), vein=False)
    p.facet(ngon(64, 62, 10, 8, 8), rgb(0xf4b8d2), 0.2)


@item(12)
def _(p):
    g = rgb(0xa8cc6a)
    p.facet(ngon(64, 72, 30, 32, 10), shade(g, 0.8))
    for a, s in ((-150, 1.0), (-30, 1.0), (-110, 0.9), (-70, 0.9), (-90, 0.7)):
        r = math.radians(a)
        leaf(p, (64, 92), (64 + math.cos(r) * 40 * s, 82 + math.sin(r) * 52 * s), 34 * s, mix(g, (220, 230, 160), 0.3 * (1 - s + 0.3)), vein=False)
    p.facet(ngon(64, 50, 9, 12, 8, 90), rgb(0xe8e0a0), 0.25)


@item(13)
def _(p):
    stem = rgb(0xb9a878)
    for dx, bend in ((-16, -10), (0, 6), (16, 14)):
        p.line(bez((64 + dx * 0.3, 116), (64 + dx, 74), (64 + dx * 1.8 + bend, 30)), 2.6, stem)
        pts = bez((64 + dx * 0.95, 78), (64 + dx * 1.4 + bend * 0.5, 50), (64 + dx * 1.8 + bend, 22), 6)
        for i, (x, y) in enumerate(pts):
            leaf(p, (x, y + 6), (x + 8 + i, y - 6), 7, rgb(0xdcd6c6) if i % 2 else rgb(0xc9c0ad), vein=False)


@item(14)
def _(p):
    pts = [(64, 14)] + [(64 + 24 * math.cos(math.radians(a)), 80 + 30 * math.sin(math.radians(a))) for a in range(-10, 191, 20)]
    p.facet(pts, rgb(0x2e2a2c), 0.25)
    for dx in (-12, 0, 12):
        p.line([(64 + dx * 0.3, 22), (64 + dx, 100)], 3.4, rgb(0xe6e0d2))
    p.gloss(54, 60, 3, 8, -10, rgb(0x6a6064))


@item(15)
def _(p):
    brown = rgb(0xa8743e)
    light = rgb(0xd8b070)
    # Sheaths from the tall narrow ones at the back to the short wide ones in front.
    for i, (tip_x, tip_y, w, c) in enumerate(((64, 12, 18, rgb(0xb8c860)), (52, 30, 26, brown), (78, 40, 28, light),
                                               (58, 58, 34, brown), (72, 72, 36, light))):
        p.poly([(64 - w, 110), (tip_x, tip_y), (64 + w, 110)], c)
        p.poly([(64 - w, 110), (tip_x, tip_y), (tip_x + (64 - tip_x) * 0.3, 110)], shade(c, 1.14))
        for k in range(3):
            t = 0.45 + k * 0.16
            p.ell(tip_x + (64 - w * 0.4 - tip_x) * t, tip_y + (110 - tip_y) * t, 1.6, 1.6, shade(c, 0.6), n=8)
    p.poly(rrect_pts(30, 106, 98, 116, 4), rgb(0x8a6a46))


@item(16)
def _(p):
    c = rgb(0xd8342a)
    p.line([(64, 80), (60, 114)], 3.5, shade(c, 0.7))
    for i, a in enumerate((-90, -45, -135, 0, 180)):
        ln = 46 if i == 0 else 38 if i < 3 else 28
        r = math.radians(a)
        leaf(p, (64, 78), (64 + math.cos(r) * ln, 78 + math.sin(r) * ln), 22 if i < 3 else 18, shade(c, 1.0 - i * 0.03), serrate=1)


@item(17)
def _(p):
    for dx, h in ((-14, 84), (0, 96), (14, 80)):
        p.line([(64 + dx * 0.4, 116), (64 + dx, 116 - h)], 2.6, rgb(0x6e9458))
        for j in range(7):
            y = 116 - h + 6 + j * 7
            x = 64 + dx * (1 - j * 0.06)
            p.facet(ngon(x - 3, y, 4, 5, 6), rgb(0x9a72d2) if j % 2 else rgb(0x8456c0), 0.3)
            p.facet(ngon(x + 3, y + 3, 4, 5, 6), rgb(0xa886dc), 0.3)
    p.line([(48, 96), (82, 96)], 4, rgb(0xd9b86a))


@item(18)
def _(p):
    clover(p, 4, rgb(0x3fb85a), rgb(0x35904a))


@item(19)
def _(p):
    c = rgb(0xf6b6c8)
    pts = [(64, 104)] + bez((64, 104), (16, 70), (40, 26), 8)[1:] + [(58, 26), (64, 36), (70, 26)] + bez((88, 26), (112, 70), (64, 104), 8)[:-1]
    p.facet(pts, c, 0.28, centre=(60, 62))
    p.line([(64, 96), (64, 46)], 1.5, shade(c, 0.85))
    p.line([(64, 80), (52, 56)], 1.2, shade(c, 0.85))
    p.line([(64, 80), (76, 56)], 1.2, shade(c, 0.85))


def rose(p, c, leafc=rgb(0x4f8e44)):
    p.line(bez((64, 80), (60, 100), (64, 118)), 4, leafc)
    leaf(p, (63, 100), (34, 92), 16, leafc)
    leaf(p, (63, 96), (94, 88), 16, leafc)
    p.facet(ngon(64, 56, 34, 30, 9, 10), shade(c, 0.86), 0.3)
    p.facet(ngon(64, 52, 25, 22, 7, 30), c, 0.32)
    p.facet(ngon(65, 49, 16, 14, 6, 0), shade(c, 1.1), 0.34)
    p.line(bez((56, 50), (64, 38), (72, 48)) + bez((72, 48), (66, 58), (60, 50))[1:], 2, shade(c, 0.7))


@item(20)
def _(p):
    rose(p, rgb(0xf2ede2))


@item(21)
def _(p):
    for dx, h, c in ((-18, 70, rgb(0x6aa24e)), (-6, 86, rgb(0x8cb860)), (6, 80, rgb(0x4e8c48)), (18, 66, rgb(0x9ab86a))):
        top = (64 + dx * 1.6, 112 - h - 20)
        p.line([(64 + dx * 0.3, 116), top], 2.5, shade(c, 0.7))
        for j in range(4):
            t = 0.35 + j * 0.2
            x = 64 + dx * 0.3 + (top[0] - 64 - dx * 0.3) * t
            y = 116 + (top[1] - 116) * t
            leaf(p, (x, y), (x - 10, y - 8), 8, c, vein=False)
            leaf(p, (x, y), (x + 10, y - 8), 8, c, vein=False)
    p.poly([(52, 88), (76, 88), (74, 98), (54, 98)], rgb(0xc99b5a))
    p.line([(50, 93), (78, 93)], 1.5, rgb(0x8a6236))


@item(22)
def _(p):
    rose(p, rgb(0x4a78e0), rgb(0x3e7a58))


@item(23)
def _(p):
    p.line(bez((64, 84), (80, 104), (72, 118)), 4, rgb(0x5c8c4a))
    for i in range(12):
        a = math.radians(-90 + i * 30 + 15)
        leaf(p, (64, 60), (64 + math.cos(a) * 44, 60 + math.sin(a) * 40), 12, rgb(0xf6f1e4) if i % 2 else rgb(0xe4dcc4), vein=False)
    for i in range(8):
        a = math.radians(-90 + i * 45)
        leaf(p, (64, 60), (64 + math.cos(a) * 26, 60 + math.sin(a) * 24), 13, rgb(0xfffcf2), vein=False)
    p.facet(ngon(64, 60, 8, 8, 7), rgb(0xf2e27a), 0.3)
    for a in range(0, 360, 60):
        r = math.radians(a)
        p.line([(64, 60), (64 + math.cos(r) * 16, 60 + math.sin(r) * 16)], 1.2, rgb(0xe8d050))


@item(24)
def _(p):
    acorn(p, rgb(0xf2c232), rgb(0xb8862a))


@item(25)
def _(p):
    p.line(bez((64, 80), (58, 100), (64, 118)), 4, rgb(0x4e9a48))
    leaf(p, (63, 102), (38, 92), 14, rgb(0x4e9a48))
    bows = [rgb(h) for h in (0xe8403a, 0xf58a2a, 0xf6d23a, 0x5cc050, 0x3a9ae0, 0x4e5ad0, 0xa056d0)]
    flower(p, 64, 54, 7, 36, 22, bows, rgb(0xfff6d0), 9, rot=-90)


@item(26)
def _(p):
    c = rgb(0x58c070)
    leaf(p, (40, 108), (94, 18), 56, c, bend=6, stem=12)
    for t, s in ((0.3, 1), (0.5, 1), (0.7, 1)):
        x, y = 40 + 54 * t, 108 - 90 * t
        p.line([(x, y), (x - 18 * s, y - 6)], 1.6, rgb(0xe8f0a0))
        p.line([(x, y), (x + 10, y + 12)], 1.6, rgb(0xe8f0a0))
    p.line([(42, 104), (90, 24)], 2, rgb(0xf0f4b0))


# --- 2: stones and minerals ----------------------------------------------------------------------

@item(27)
def _(p):
    rock(p, 64, 70, 36, 28, rgb(0x9a9a9e), 27)


@item(28)
def _(p):
    c = rgb(0x8fa2ae)
    p.facet(ngon(64, 70, 40, 26, 16, -8), c, 0.22)
    p.gloss(50, 60, 12, 5, -12, shade(c, 1.5))


@item(29)
def _(p):
    c = rgb(0xe8cf98)
    pts = [(16, 100)] + bez((16, 100), (60, 20), (112, 100), 12)[1:]
    p.facet(pts, c, 0.3, centre=(56, 80))
    rng = random.Random(29)
    for _ in range(18):
        p.ell(30 + rng.random() * 68, 72 + rng.random() * 24, 1.4, 1.4, shade(c, 0.8), n=8)
    p.poly([(16, 100), (112, 100), (104, 106), (24, 106)], shade(c, 0.8))


@item(30)
def _(p):
    c = rgb(0xc07a50)
    rock(p, 64, 72, 38, 28, c, 30, n=12, k=0.22)
    p.line(bez((42, 66), (60, 56), (84, 68)), 2.5, shade(c, 0.75))
    p.ell(74, 80, 6, 4, shade(c, 0.8))


@item(31)
def _(p):
    c = rgb(0x3a3638)
    rock(p, 64, 68, 38, 30, c, 31, n=7, k=0.5)
    p.line([(44, 56), (80, 50)], 1.6, rgb(0x6a6468))
    p.line([(50, 80), (86, 74)], 1.6, rgb(0x6a6468))
    p.ell(78, 86, 4, 3, rgb(0xe86a2a))


@item(32)
def _(p):
    rock(p, 64, 70, 38, 28, rgb(0xe6e0cc), 32, n=8, k=0.28)
    specks(p, 64, 70, 30, 20, rgb(0xc6bea4), 32, 6, 3)


@item(33)
def _(p):
    rock(p, 64, 70, 38, 30, rgb(0x9a4a34), 33, n=10)
    specks(p, 64, 70, 28, 20, rgb(0x5e3a34), 33, 6, 4)


@item(34)
def _(p):
    rock(p, 64, 70, 38, 30, rgb(0xa66a42), 34, n=10)
    specks(p, 64, 70, 28, 22, rgb(0x4cc0a0), 34, 7, 5)


@item(35)
def _(p):
    c = rgb(0x5a5c66)
    p.facet([(30, 96), (44, 40), (70, 28), (98, 50), (88, 98)], c, 0.5)
    p.poly([(44, 40), (70, 28), (62, 60)], shade(c, 1.4))
    for a in (-60, -20, 20, -100):
        r = math.radians(a)
        p.line([(96, 30), (96 + math.cos(r) * 16, 30 + math.sin(r) * 16)], 2.5, rgb(0xffb030))
    p.sparkle(96, 30, 8, rgb(0xfff0a0))


@item(36)
def _(p):
    c = rgb(0xd8d2c2)
    rock(p, 64, 70, 40, 30, c, 36, n=12, k=0.25)
    rng = random.Random(36)
    for _ in range(14):
        p.ell(36 + rng.random() * 56, 50 + rng.random() * 38, 2 + rng.random() * 2.5, 2 + rng.random() * 2, shade(c, 0.7), n=10)


@item(37)
def _(p):
    pts = rock(p, 64, 70, 40, 30, rgb(0xb0946e), 37, n=10)
    for j, c in enumerate((0xe8d2a8, 0x7a5e46, 0xd8b890, 0x8a6a50)):
        y = 52 + j * 9
        band = [(x, y + (x - 64) * 0.12) for x in (26, 102)]
        p.line(band, 3.5, rgb(c), caps=False)
    # Trim the bands to the stone by redrawing its border.
    p.line(pts + [pts[0]], 5, OUTLINE)


@item(38)
def _(p):
    c = rgb(0xb8ab92)
    rock(p, 64, 70, 40, 32, c, 38, n=9, k=0.25)
    spiral = [(64 + 2.2 * t * math.cos(t * 1.1), 70 + 2.0 * t * math.sin(t * 1.1)) for t in [i * 0.3 for i in range(48)]]
    p.line(spiral, 2.4, shade(c, 0.6))
    for i in range(0, 48, 5):
        x, y = spiral[i]
        p.ell(x, y, 1.4, 1.4, shade(c, 0.6), n=8)


@item(39)
def _(p):
    c = rgb(0xd8eef6)
    crystal(p, 46, 106, 20, 56, shade(c, 0.95), -24)
    crystal(p, 84, 106, 20, 58, shade(c, 0.92), 22)
    crystal(p, 64, 108, 26, 84, c, 0)


@item(40)
def _(p):
    rock(p, 64, 70, 38, 30, rgb(0x6e6e78), 40, n=10)
    specks(p, 64, 70, 28, 22, rgb(0xe6eaf2), 40, 8, 4)


@item(41)
def _(p):
    c = rgb(0x26222e)
    p.facet([(28, 88), (50, 30), (86, 22), (104, 64), (76, 104)], c, 0.6)
    p.poly([(50, 30), (86, 22), (70, 56)], rgb(0x5a5474))
    p.line([(46, 44), (40, 78)], 3, rgb(0x8a84a8))


@item(42)
def _(p):
    p.facet(ngon(64, 66, 42, 36, 12, 12), rgb(0xc4643a), 0.2)
    for i, c in enumerate((0xe8a070, 0xf4e2d0, 0xc8582e, 0xf2c8a8, 0xa8442a)):
        s = 1 - (i + 1) * 0.16
        p.poly(ngon(66, 66, 42 * s, 36 * s, 12, 12 + i * 8), rgb(c))


@item(43)
def _(p):
    c = rgb(0x9a5ad8)
    rock(p, 64, 100, 40, 14, rgb(0x8a8288), 43, n=8)
    crystal(p, 44, 100, 18, 48, shade(c, 0.9), -28)
    crystal(p, 86, 100, 18, 50, shade(c, 0.95), 26)
    crystal(p, 64, 102, 24, 74, c, 2)


@item(44)
def _(p):
    rock(p, 64, 70, 38, 30, rgb(0x7a7064), 44, n=10)
    specks(p, 64, 70, 28, 22, rgb(0xf4c636), 44, 7, 5)


@item(45)
def _(p):
    c = rgb(0x3aa874)
    pts = ngon(56, 78, 26, 26, 12, 0, -90, 200)
    tail = bez((31, 70), (40, 36), (82, 28), 6)
    body = [(x, y) for x, y in pts] + tail + [(74, 54)]
    p.poly(body, c)
    p.facet(ngon(56, 78, 26, 26, 12), c, 0.32)
    p.poly(tail + [(74, 56), (56, 52)], shade(c, 1.15))
    p.ell(58, 80, 6, 6, shade(c, 0.55))
    p.gloss(46, 70, 4, 8, -20, shade(c, 1.6))


@item(46)
def _(p):
    gem_table(p, 64, 64, 30, 40, 8, rgb(0xf0a838), 90)


@item(47)
def _(p):
    gem_table(p, 64, 64, 42, 32, 10, rgb(0x2e5ad8))


@item(48)
def _(p):
    gem_table(p, 64, 64, 40, 40, 8, rgb(0xd82440), 22.5)


@item(49)
def _(p):
    c = rgb(0x1fa860)
    outer = [(40, 30), (88, 30), (100, 42), (100, 86), (88, 98), (40, 98), (28, 86), (28, 42)]
    inner = [(48, 44), (80, 44), (86, 50), (86, 78), (80, 84), (48, 84), (42, 78), (42, 50)]
    for i in range(8):
        a, b = outer[i], outer[(i + 1) % 8]
        mx, my = (a[0] + b[0]) / 2 - 64, (a[1] + b[1]) / 2 - 64
        d = math.hypot(mx, my)
        p.poly([a, b, inner[(i + 1) % 8], inner[i]], shade(c, 1 + 0.4 * (mx * LIGHT[0] + my * LIGHT[1]) / d))
    p.poly(inner, shade(c, 1.2))
    p.line([(52, 52), (52, 76)], 2.5, shade(c, 1.6))


@item(50)
def _(p):
    brilliant(p, 64, 66, 80, 70, rgb(0xcfeaf8))


@item(51)
def _(p):
    c = rgb(0xf6d24a)
    p.star(64, 66, 44, 20, 5, c, rot=-100)
    p.gloss(52, 52, 4, 7, -30, shade(c, 1.7))


@item(52)
def _(p):
    for i, c in enumerate((0xf6c04a, 0xf08a30, 0xe0502a)):
        off = i * 6
        p.poly([(100 - off, 14 + off), (62, 58), (52, 46)], rgb(c))
    rock(p, 54, 76, 30, 28, rgb(0x4a4046), 52, n=9, k=0.45)
    specks(p, 54, 76, 20, 18, rgb(0x2a2428), 52, 5, 4)


# --- 3: mushrooms and food ----------------------------------------------------------------------

@item(53)
def _(p):
    mushroom(p, 64, 112, 84, 40, 20, 46, rgb(0x7a4e30), gill=rgb(0xe8d8b8), flat=0.2)
    for a in (0, 90):
        pts = rotate([(50, 56), (78, 56)], 64, 56, a + 30)
        p.line(pts, 3, rgb(0xd6b890))


@item(54)
def _(p):
    for cx, h, s in ((42, 34, 0.8), (86, 36, 0.85), (56, 48, 0.95), (74, 52, 1.0), (64, 30, 0.8)):
        mushroom(p, cx, 112, 30 * s, 16 * s, 9 * s, h, rgb(0x9a8a78), rot=(cx - 64) * 0.7)
    p.ell(64, 112, 30, 6, rgb(0xe0d6c2))


@item(55)
def _(p):
    for i in range(9):
        x = 44 + i * 5
        top = 26 + (abs(i - 4) * 4)
        p.line([(64 + (x - 64) * 0.4, 112), (x, top)], 3, rgb(0xf2eedc))
        p.facet(ngon(x, top, 5, 4, 6), rgb(0xefe4c4), 0.3)
    p.poly([(44, 96), (84, 96), (78, 112), (50, 112)], rgb(0xd8caa4))


@item(56)
def _(p):
    c = rgb(0xe8343a)
    leaf(p, (64, 44), (40, 22), 14, rgb(0x58a04a), vein=False)
    leaf(p, (64, 44), (88, 22), 14, rgb(0x58a04a), vein=False)
    for x, y in ((52, 58), (76, 58), (64, 64), (50, 76), (78, 76), (64, 82), (58, 96), (72, 96), (64, 48)):
        p.facet(ngon(x, y, 10, 10, 7), c, 0.35)
        p.ell(x - 3, y - 3, 2, 2, shade(c, 1.6), n=8)


@item(57)
def _(p):
    c = rgb(0xb88a5a)
    p.facet(ngon(64, 66, 38, 34, 12, 8), c, 0.3)
    p.line([(64, 32), (62, 48), (66, 66), (62, 84), (64, 100)], 3, shade(c, 0.65))
    rng = random.Random(57)
    for _ in range(8):
        x, y = 40 + rng.random() * 48, 46 + rng.random() * 40
        p.line([(x, y), (x + 6, y + 3)], 1.4, shade(c, 0.75))


@item(58)
def _(p):
    c = rgb(0x8a4a26)
    pts = [(64, 22)] + [(64 + 38 * math.cos(math.radians(a)), 70 + 34 * math.sin(math.radians(a))) for a in range(-10, 191, 20)]
    p.facet(pts, c, 0.32)
    p.poly([(30, 82), (98, 82), (90, 100), (64, 104), (38, 100)], rgb(0xd8b888))
    p.gloss(48, 58, 4, 10, 20, shade(c, 1.5))


@item(59)
def _(p):
    c = rgb(0xe0302e)
    p.facet(ngon(52, 72, 28, 34, 10), c, 0.34)
    p.facet(ngon(76, 72, 28, 34, 10), shade(c, 0.95), 0.34)
    p.line([(64, 44), (68, 24)], 4, rgb(0x6b4a2a))
    leaf(p, (68, 30), (94, 20), 14, rgb(0x58a840))
    p.gloss(46, 58, 5, 9, -20, shade(c, 1.6))


@item(60)
def _(p):
    c = rgb(0x7a3e9e)
    p.line([(64, 26), (60, 16)], 3.5, rgb(0x6b5a2a))
    leaf(p, (64, 26), (90, 16), 16, rgb(0x6aa048))
    for row, n in enumerate((4, 3, 3, 2, 1)):
        for j in range(n):
            x = 64 + (j - (n - 1) / 2) * 17
            y = 38 + row * 16
            p.facet(ngon(x, y, 9.5, 9.5, 8), shade(c, 1.0 + (j % 2) * 0.08), 0.36)
            p.ell(x - 3, y - 3.5, 2, 2.5, shade(c, 1.55), n=8)


@item(61)
def _(p):
    jar = rgb(0xe8a028)
    p.facet(ngon(64, 78, 34, 32, 12), jar, 0.3)
    p.poly(rrect_pts(40, 34, 88, 48, 4), rgb(0xc9803a))
    p.poly([(36, 46), (92, 46), (90, 54), (38, 54)], rgb(0xf4d07a))
    for x, l in ((46, 10), (62, 16), (80, 8)):
        p.line([(x, 52), (x, 52 + l)], 5, rgb(0xf4d07a))
    p.poly(rrect_pts(48, 70, 80, 88, 3), rgb(0xf8efd8))
    p.line([(56, 79), (72, 79)], 2, rgb(0xc9803a))


@item(62)
def _(p):
    c = rgb(0xf4eede)
    pts = [(64 + 30 * math.cos(a) * (1 - 0.12 * math.sin(a) * -1 if math.sin(a) < 0 else 1), 68 + 40 * math.sin(a) * (0.95 if math.sin(a) < 0 else 0.8))
           for a in [2 * math.pi * i / 14 for i in range(14)]]
    p.facet(pts, c, 0.25)
    p.gloss(52, 52, 5, 9, -20, (255, 255, 255))


@item(63)
def _(p):
    c = rgb(0xf08028)
    pts = [(40, 34), (88, 34), (66, 114)]
    p.poly(pts, c)
    p.poly([(40, 34), (64, 34), (66, 114)], shade(c, 1.12))
    for y in (50, 66, 82):
        w = (114 - y) * 0.3
        p.line([(64 - w, y), (64 - w * 0.2, y + 2)], 1.6, shade(c, 0.75))
    for a in (-30, 0, 30):
        r = math.radians(a - 90)
        leaf(p, (64, 36), (64 + math.cos(r) * 26, 36 + math.sin(r) * 24), 10, rgb(0x5aa840), vein=False)


@item(64)
def _(p):
    c = rgb(0xf08a28)
    for dx, w, f in ((-24, 22, 0.92), (24, 22, 0.85), (-10, 20, 1.05), (10, 20, 0.98), (0, 18, 1.1)):
        p.facet(ngon(64 + dx, 72, w, 30, 10), shade(c, f), 0.3)
    p.line([(64, 44), (70, 28)], 5, rgb(0x6b7a30))
    leaf(p, (68, 36), (94, 32), 12, rgb(0x5aa040), vein=False)


@item(65)
def _(p):
    mushroom(p, 64, 112, 80, 44, 18, 42, rgb(0xd82a2a), spots=[(-0.55, 0.4, 5), (0.1, 0.7, 6), (0.6, 0.35, 5), (-0.15, 0.3, 4), (0.35, 0.72, 3.5)])


@item(66)
def _(p):
    c = rgb(0x8a6a4e)
    p.poly([(56, 112), (72, 112), (68, 74), (60, 74)], rgb(0xe8dcc4))
    for i, (x, y, w) in enumerate(((40, 78, 24), (88, 78, 24), (50, 60, 24), (78, 58, 24), (64, 42, 26), (64, 70, 22))):
        pts = [(x + w * math.cos(math.radians(a)), y + w * 0.55 * math.sin(math.radians(a)) - (4 if a < 0 else 0)) for a in range(180, 361, 20)]
        p.facet(pts + [(x + w * 0.5, y + 6), (x - w * 0.5, y + 6)], shade(c, 1.0 + (i % 3) * 0.07), 0.3)
        p.line([(x - w * 0.8, y - 2), (x + w * 0.8, y - 2)], 1.4, shade(c, 1.35))


@item(67)
def _(p):
    c = rgb(0xd8782a)
    for cx, s in ((46, 0.8), (82, 0.85), (62, 1.0)):
        mushroom(p, cx, 112, 34 * s, 18 * s, 9 * s, 28 * s + 12, c, stem_c=rgb(0xf0d8a8))
        p.gloss(cx - 6 * s, 112 - 28 * s - 12 - 8 * s, 3.5 * s, 2 * s, -20, shade(c, 1.7))


@item(68)
def _(p):
    c = rgb(0x3a5ab0)
    for x, y, r in ((46, 58, 17), (80, 54, 17), (62, 84, 19)):
        p.facet(ngon(x, y, r, r, 9), c, 0.34)
        p.star(x + 2, y - r * 0.55, 5, 2, 5, shade(c, 0.55), rot=-90)
        p.gloss(x - r * 0.45, y - r * 0.1, 2.5, 5, -20, shade(c, 1.6))


@item(69)
def _(p):
    c = rgb(0xd81c36)
    p.line(bez((44, 80), (56, 40), (70, 24)), 3, rgb(0x5a7a30))
    p.line(bez((86, 84), (80, 44), (70, 24)), 3, rgb(0x5a7a30))
    leaf(p, (70, 24), (96, 18), 12, rgb(0x5aa040))
    for x, y in ((42, 86), (86, 90)):
        p.facet(ngon(x, y, 18, 17, 10), c, 0.34)
        p.gloss(x - 7, y - 6, 3, 5, -20, shade(c, 1.6))


@item(70)
def _(p):
    c = rgb(0xf8a8a0)
    p.facet(ngon(64, 72, 38, 36, 12), c, 0.3)
    p.poly(ngon(72, 80, 22, 20, 10), shade(c, 0.92))
    p.line(bez((64, 40), (58, 70), (70, 104)), 2.2, shade(c, 0.75))
    leaf(p, (66, 38), (92, 26), 16, rgb(0x58a040))
    p.poly(ngon(50, 62, 8, 12, 8, 30), rgb(0xffe0c8))


@item(71)
def _(p):
    c = rgb(0x9ccc6a)
    p.facet(ngon(64, 70, 40, 38, 12), c, 0.3)
    for i in range(-3, 4):
        p.line(bez((64 + i * 14, 32), (64 + i * 20, 70), (64 + i * 14, 108)), 1.4, rgb(0xf0f4d8))
        p.line([(28, 70 + i * 10), (100, 70 + i * 10)], 1.4, rgb(0xf0f4d8))
    p.line([(64, 32), (62, 20)], 4, rgb(0x6b7a30))
    p.line([(62, 20), (54, 20), (70, 20)], 3, rgb(0x6b7a30))


@item(72)
def _(p):
    mushroom(p, 64, 114, 54, 26, 22, 64, rgb(0x8a5834), stem_c=rgb(0xe8dcc0), flat=0.1)
    for y in (80, 92, 104):
        p.line([(56, y), (72, y - 2)], 1.6, rgb(0xb89a78))
    leaf(p, (34, 114), (20, 92), 12, rgb(0x58904a), vein=False)


@item(73)
def _(p):
    c = rgb(0x3a2e2a)
    rock(p, 64, 70, 40, 34, c, 73, n=14, k=0.4)
    rng = random.Random(73)
    for _ in range(16):
        x, y = 36 + rng.random() * 56, 46 + rng.random() * 46
        p.poly(ngon(x, y, 3, 3, 4, 45), rgb(0x5a4a44))


@item(74)
def _(p):
    c = rgb(0x42d8d0)
    mushroom(p, 46, 112, 30, 16, 8, 30, shade(c, 0.9), stem_c=rgb(0xc8f4e8))
    mushroom(p, 70, 112, 64, 36, 16, 50, c, stem_c=rgb(0xd8fff4), spots=[(-0.4, 0.5, 4), (0.3, 0.65, 5), (0.55, 0.3, 3)])
    for x, y in ((30, 56), (98, 44), (96, 80)):
        p.ell(x, y, 3, 3, rgb(0xb0fff0), n=10)


@item(75)
def _(p):
    c = rgb(0xf4c232)
    p.facet(ngon(52, 72, 28, 34, 10), c, 0.36)
    p.facet(ngon(76, 72, 28, 34, 10), shade(c, 0.92), 0.36)
    p.line([(64, 44), (68, 24)], 4, rgb(0x8a6a2a))
    leaf(p, (68, 30), (94, 20), 14, rgb(0x7ac050))
    p.gloss(46, 58, 5, 10, -20, (255, 250, 220))


@item(76)
def _(p):
    glass = rgb(0xd8ecf0)
    p.poly(rrect_pts(36, 44, 92, 112, 12), glass)
    p.poly(rrect_pts(40, 62, 88, 108, 10), rgb(0xfff0c0))
    p.poly(rrect_pts(40, 62, 64, 108, 10), rgb(0xfffae0))
    p.poly(rrect_pts(32, 32, 96, 46, 4), rgb(0xe8b030))
    p.star(64, 82, 12, 5, 5, rgb(0xf4c040))
    p.poly([(46, 32), (50, 18), (58, 26), (64, 14), (70, 26), (78, 18), (82, 32)], rgb(0xf4c838))
    p.line([(42, 50), (42, 100)], 3, (255, 255, 255))


@item(77)
def _(p):
    c = rgb(0xa452e0)
    mushroom(p, 64, 112, 78, 44, 18, 44, c, stem_c=rgb(0xf0e4ff), gill=rgb(0x6a3aa0),
             spots=[(-0.5, 0.4, 5), (0.0, 0.75, 5), (0.5, 0.4, 5)])
    for x, y, cc in ((-0.5, 0.4, 0xffe060), (0.0, 0.75, 0x70e8ff), (0.5, 0.4, 0xff80c0)):
        p.ell(64 + x * 39, 112 - 44 + 44 * 0.12 - y * 44, 3, 2.4, rgb(cc), n=10)


@item(78)
def _(p):
    c = rgb(0xf6d040)
    p.line([(64, 30), (70, 14)], 3.5, rgb(0x7a6a30))
    leaf(p, (68, 18), (90, 12), 10, rgb(0x6ab048), vein=False)
    p.star(64, 70, 42, 24, 5, c, rot=-90, k=0.35)
    for i in range(5):
        a = math.radians(-90 + 72 * i)
        p.ell(64 + math.cos(a) * 10, 70 + math.sin(a) * 10, 2, 2, rgb(0x8a6a20), n=8)


# --- 4: traces of creatures ---------------------------------------------------------------------

@item(79)
def _(p):
    feather(p, (38, 114), (90, 16), 34, rgb(0xf4f2ec), bend=12, c2=rgb(0xdcdad8))


@item(80)
def _(p):
    c = rgb(0xf2c2a8)
    fan = ngon(64, 62, 44, 40, 10, 0, 195, 345)
    for i in range(len(fan) - 1):
        p.poly([(64, 104), fan[i], fan[i + 1]], shade(c, 1.15 - 0.05 * i if i % 2 == 0 else 0.9 - 0.02 * i))
    p.poly([(52, 104), (76, 104), (80, 112), (48, 112)], shade(c, 0.85))
    for i in range(1, len(fan) - 1):
        p.line([(64, 104), fan[i]], 1.2, shade(c, 0.72))


@item(81)
def _(p):
    c = rgb(0xb07a3a)
    p.facet(ngon(64, 72, 22, 38, 10, 0), c, 0.35)
    p.facet(ngon(64, 38, 18, 14, 8), shade(c, 1.05), 0.3)
    for side in (-1, 1):
        p.ell(64 + side * 12, 34, 5, 5, rgb(0x6a4a2a), n=10)
        for j, y in enumerate((56, 70, 84)):
            p.line([(64 + side * 18, y), (64 + side * 34, y + 8 - j * 6), (64 + side * 38, y + 16 - j * 6)], 3, shade(c, 0.75))
    for y in (74, 84, 94):
        p.line([(48, y), (80, y)], 1.4, shade(c, 0.72))
    p.gloss(56, 60, 3, 8, -10, shade(c, 1.6))


@item(82)
def _(p):
    c = rgb(0xd8a05a)
    for i in range(5):
        r = 40 - i * 8
        p.facet(ngon(64 + i * 2.5, 66 - i * 2, r, r * 0.92, 12, i * 30), shade(c, 1.0 + (0.12 if i % 2 else -0.08)), 0.25)
    spiral = [(66 + 1.6 * t * math.cos(t * 0.9), 66 + 1.5 * t * math.sin(t * 0.9)) for t in [i * 0.35 for i in range(70)]]
    p.line(spiral, 2.6, rgb(0x7a4a2a))


@item(83)
def _(p):
    c = rgb(0xf2b640)
    for row in range(-2, 3):
        for col in range(-2, 3):
            x = 64 + col * 19 + (9.5 if row % 2 else 0)
            y = 66 + row * 16.5
            if math.hypot(x - 64, y - 66) > 40:
                continue
            p.poly(ngon(x, y, 10.5, 10.5, 6, 30), shade(c, 0.7))
            p.facet(ngon(x, y, 8, 8, 6, 30), shade(c, 1.05 if (row + col) % 3 else 1.25), 0.3)


@item(84)
def _(p):
    c = rgb(0xdde6ee)
    spokes = [ngon(64, 64, 46, 46, 8, 0)[i] for i in range(8)]
    for s in spokes:
        p.line([(64, 64), s], 1.8, c)
    for r in (12, 22, 32, 42):
        pts = [(64 + (s[0] - 64) * r / 46, 64 + (s[1] - 64) * r / 46) for s in spokes]
        for a, b in zip(pts, pts[1:] + pts[:1]):
            p.line(bez(a, (64 + ((a[0] + b[0]) / 2 - 64) * 0.85, 64 + ((a[1] + b[1]) / 2 - 64) * 0.85), b, 4), 1.6, c)
    for x, y in ((84, 40), (46, 80), (76, 86)):
        p.ell(x, y, 2.6, 2.6, (255, 255, 255), n=10)


@item(85)
def _(p):
    c = rgb(0xe8dcc0)
    path = [(22 + i * 4.2, 64 + 20 * math.sin(i * 0.42)) for i in range(21)]
    p.line(path, 20, c)
    for i in range(1, 20):
        x, y = path[i]
        x2, y2 = path[i + 1] if i < 20 else path[i]
        d = math.hypot(x2 - x, y2 - y) or 1
        nx, ny = -(y2 - y) / d, (x2 - x) / d
        for s in ((-4, 4) if i % 2 else (0,)):
            p.poly(ngon(x + nx * s, y + ny * s, 3.2, 2.4, 4, 45), shade(c, 0.78))
    p.facet(ngon(20, 64, 12, 10, 8), shade(c, 0.95), 0.3)
    p.ell(16, 60, 2, 2, shade(c, 0.6), n=8)


@item(86)
def _(p):
    c = rgb(0xd8c4a0)
    main = bez((44, 116), (30, 66), (64, 18), 10)
    p.line(main, 8, c)
    for t, dx, dy in ((3, 30, -10), (5, 28, -22), (7, 22, -16)):
        x, y = main[t]
        p.line(bez((x, y), (x + dx * 0.6, y + dy * 0.2), (x + dx, y + dy), 4), 5.5, c)
    p.line(main[1:], 2.2, shade(c, 1.25), caps=False)
    p.ell(44, 114, 8, 5, shade(c, 0.75))


@item(87)
def _(p):
    c = rgb(0xb0703a)
    pts = bez((34, 110), (20, 40), (92, 22), 10)
    for i, (x, y) in enumerate(pts):
        w = 10 + i * 2.4
        p.facet(ngon(x, y, w, w * 0.8, 9, i * 17), shade(c, 1.0 + (0.12 if i % 2 else -0.06)), 0.3)
    for i in range(2, 10, 2):
        x, y = pts[i]
        p.line([(x - 4, y + 4), (x + 8, y - 6)], 1.5, shade(c, 1.4))


@item(88)
def _(p):
    feather(p, (40, 114), (92, 16), 34, rgb(0x2a2834), bend=-10, c2=rgb(0x3a3a58))


@item(89)
def _(p):
    c = rgb(0x8a6a4e)
    for ox, oy, s in ((42, 84, 0.8), (82, 46, 0.9)):
        p.facet(ngon(ox, oy + 10 * s, 14 * s, 18 * s, 9), c, 0.25)
        for dx, dy in ((-12, -12), (-4, -20), (6, -20), (13, -11)):
            p.facet(ngon(ox + dx * s, oy + dy * s - 4, 5 * s, 7 * s, 7), c, 0.25)


@item(90)
def _(p):
    feather(p, (46, 116), (80, 14), 42, rgb(0x3aa06a), bend=8, c2=rgb(0x2e8a7a), barbs=0,
            eye=(rgb(0xf0c440), rgb(0x2a9ac0), rgb(0x24306a)))


@item(91)
def _(p):
    x0, y0, x1, y1, fy = bottle(p, 64, 58, rgb(0xcde4ee), rgb(0x2a3a5a), level=1.0, w=54, h=60, neck=22)
    p.ell(64, 78, 16, 16, rgb(0x8ac84a))
    p.ell(64, 78, 10, 10, rgb(0xd8f47a))
    p.ell(64, 78, 5, 5, rgb(0xfcffd8))
    for x, y in ((50, 60), (80, 92), (78, 60)):
        p.ell(x, y, 2.4, 2.4, rgb(0xe8ff9a), n=10)
    p.line([(x0 + 7, y0 + 8), (x0 + 7, y1 - 12)], 3.5, rgb(0xe8f4fa))


def beetle(p, c, horn):
    for side in (-1, 1):
        for y, dx in ((64, 30), (78, 32), (92, 28)):
            p.line([(64 + side * 14, y), (64 + side * dx, y + 6), (64 + side * (dx + 4), y + 16)], 3, rgb(0x2a1c16))
    p.facet(ngon(64, 82, 24, 30, 12), c, 0.36)
    p.line([(64, 56), (64, 110)], 1.6, shade(c, 0.6))
    p.facet(ngon(64, 52, 18, 12, 10), shade(c, 0.9), 0.3)
    horn(p)
    p.gloss(54, 74, 4, 9, -15, shade(c, 1.7))


@item(92)
def _(p):
    c = rgb(0x6a3a22)
    beetle(p, c, lambda p: (p.line(bez((64, 44), (60, 24), (72, 12), 6), 6, shade(c, 0.8)),
                            p.line([(69, 14), (78, 18)], 4, shade(c, 0.8))))


@item(93)
def _(p):
    c = rgb(0x3a2a22)

    def jaws(p):
        for side in (-1, 1):
            p.line(bez((64 + side * 8, 44), (64 + side * 24, 28), (64 + side * 8, 12), 6), 5, shade(c, 1.1))
            p.line([(64 + side * 18, 28), (64 + side * 12, 26)], 3, shade(c, 1.1))
    beetle(p, c, jaws)


@item(94)
def _(p):
    up, down = rgb(0x5aa0e8), rgb(0xf0b840)
    for side in (-1, 1):
        p.facet([(64, 60), (64 + side * 46, 22), (64 + side * 50, 40), (64 + side * 34, 64)], up, 0.3, centre=(64 + side * 34, 44))
        p.facet([(64, 66), (64 + side * 34, 64), (64 + side * 40, 88), (64 + side * 20, 102)], down, 0.3, centre=(64 + side * 28, 80))
        p.ell(64 + side * 34, 40, 6, 6, rgb(0x24306a))
        p.ell(64 + side * 26, 84, 4, 4, rgb(0xe06a2a))
    p.ell(64, 68, 4, 22, rgb(0x3a2a30))
    p.line([(62, 46), (54, 30)], 1.5, rgb(0x3a2a30))
    p.line([(66, 46), (74, 30)], 1.5, rgb(0x3a2a30))


@item(95)
def _(p):
    feather(p, (36, 114), (90, 18), 40, rgb(0xb08458), bend=10, c2=rgb(0x9a7048), barbs=0)
    for t in (0.35, 0.5, 0.65, 0.8):
        x, y = 36 + 54 * t, 114 - 96 * t
        p.line([(x - 14, y - 4), (x + 14, y + 4)], 3.5, rgb(0x6a4a30))


@item(96)
def _(p):
    c = rgb(0xd8c4b0)
    fan = ngon(64, 88, 46, 28, 8, 0, 0, 180)
    for i in range(len(fan) - 1):
        p.poly([(64, 72), fan[i], fan[i + 1]], shade(c, 0.9 if i % 2 else 1.02))
    pearl = rgb(0xf4f0f4)
    p.facet(ngon(64, 62, 26, 26, 14), pearl, 0.2)
    p.gloss(54, 52, 6, 9, -30, (255, 255, 255))
    p.ell(74, 72, 6, 4, rgb(0xe8d8ec), 30)


@item(97)
def _(p):
    c = rgb(0xf0646a)
    p.line([(64, 112), (64, 70), (44, 44), (36, 24)], 9, c)
    p.line([(64, 80), (88, 50), (92, 26)], 8, c)
    p.line([(52, 58), (62, 34)], 6, c)
    p.line([(82, 58), (104, 50)], 6, c)
    p.line([(44, 44), (24, 40)], 5, c)
    p.line([(64, 112), (64, 70), (44, 44)], 3, shade(c, 1.35), caps=False)
    p.ell(64, 112, 14, 5, shade(c, 0.75))


@item(98)
def _(p):
    feather(p, (38, 114), (90, 16), 38, rgb(0x8ae0d0), bend=12, c2=rgb(0xd08ae8), barbs=0)
    for t, cc in ((0.4, 0xf0e88a), (0.6, 0x9ad0ff), (0.8, 0xf0a0e0)):
        x, y = 38 + 52 * t, 114 - 98 * t
        p.line([(x - 12, y - 2), (x + 12, y + 2)], 3, rgb(cc))


@item(99)
def _(p):
    c = rgb(0x2ea078)
    pts = [(64, 116), (26, 74), (32, 28), (64, 16), (96, 28), (102, 74)]
    p.facet(pts, c, 0.4, centre=(58, 56))
    p.poly([(64, 96), (42, 68), (46, 38), (64, 32), (82, 38), (86, 68)], shade(c, 1.18))
    p.line([(64, 32), (64, 96)], 2, shade(c, 0.7))
    p.gloss(52, 48, 4, 10, -10, rgb(0xc8ffe8))


@item(100)
def _(p):
    for dx, w, c in ((-10, 9, 0xd8dcf0), (10, 8, 0xe4dcf4), (0, 11, 0xffffff)):
        path = bez3((56, 28), (30 + dx, 60), (96 + dx, 70), (66 + dx * 1.6, 112), 18)
        p.line(path, w, rgb(c))
        p.line(path[2:12], 2, shade(rgb(c), 0.86), caps=False)
    p.facet(ngon(56, 28, 12, 8, 8), rgb(0xffffff), 0.2)
    p.poly(rrect_pts(44, 34, 70, 42, 3), rgb(0xe8b840))
    p.line([(46, 38), (68, 38)], 1.4, rgb(0xfff0a0), caps=False)


@item(101)
def _(p):
    feather(p, (38, 114), (90, 14), 40, rgb(0xf06028), bend=14, c2=rgb(0xe03a2a), barbs=0)
    for t, cc in ((0.35, 0xf8c040), (0.55, 0xf8d858), (0.75, 0xfff0a0)):
        x, y = 38 + 52 * t, 114 - 100 * t
        p.poly([(x - 10, y + 6), (x, y - 10), (x + 10, y + 6)], rgb(cc))


@item(102)
def _(p):
    c = rgb(0x3a8ae8)
    p.facet(drop_pts(64, 78, 28), c, 0.38, centre=(58, 70))
    p.gloss(52, 72, 5, 11, -15, rgb(0xd8f0ff))


@item(103)
def _(p):
    c = rgb(0xe8b838)
    path = [(22 + i * 4.2, 44 + 26 * math.sin(i * 0.38) + i * 1.4) for i in range(21)]
    p.line(path, 6, c)
    p.line(path[1:], 2, shade(c, 1.45), caps=False)
    p.facet(ngon(20, 44, 7, 7, 8), shade(c, 0.85), 0.3)


@item(104)
def _(p):
    c = rgb(0xf6f6ff)
    arm = bez((100, 40), (66, 12), (22, 44), 8)
    # Long flight feathers, then the short coverts over their roots, then the arm.
    for i, (x, y) in enumerate(arm[1:], 1):
        ln = 36 + i * 5
        leaf(p, (x, y), (x - 10 - i * 1.5, y + ln), 15, shade(c, 0.92 if i % 2 else 0.98), vein=False)
    for i, (x, y) in enumerate(arm[1:-1], 1):
        leaf(p, (x, y - 2), (x - 6, y + 22), 15, shade(c, 1.0 if i % 2 else 0.94), vein=False)
    p.line(arm, 10, c)
    p.line(arm[:-1], 3, (255, 255, 255), caps=False)


# --- 5: things people left ----------------------------------------------------------------------

@item(105)
def _(p):
    c = rgb(0xa8e0f0)
    p.facet(ngon(64, 64, 38, 38, 14), c, 0.25)
    for cc, a in ((0xe84a4a, 0), (0x3a8ae8, 120), (0xf0c030, 240)):
        pts = [(64 + math.cos(math.radians(a + t * 9)) * t * 1.6, 64 + math.sin(math.radians(a + t * 9)) * t * 1.6) for t in range(0, 20)]
        p.line(pts, 4.5, rgb(cc))
    p.gloss(50, 48, 7, 11, -40, (255, 255, 255))


@item(106)
def _(p):
    c = rgb(0xe05a6a)
    p.facet(ngon(64, 64, 40, 40, 14), c, 0.3)
    p.poly(ngon(64, 64, 31, 31, 28), shade(c, 0.85))
    p.poly(ngon(64, 64, 29, 29, 28), shade(c, 1.05))
    for dx, dy in ((-8, -8), (8, -8), (-8, 8), (8, 8)):
        p.ell(64 + dx, 64 + dy, 4.5, 4.5, shade(c, 0.5))


@item(107)
def _(p):
    c = rgb(0x6ccab0)
    p.facet([(30, 70), (40, 40), (72, 30), (98, 52), (90, 88), (56, 98)], c, 0.3)
    p.poly([(40, 48), (66, 38), (52, 62)], shade(c, 1.35))


@item(108)
def _(p):
    c = rgb(0xe0c890)
    pts = [(64 + (34 - t * 0.9) * math.cos(t * 0.35), 62 + (30 - t * 0.8) * math.sin(t * 0.35)) for t in range(0, 30)]
    p.line(pts, 6, c)
    p.line(bez(pts[0], (100, 100), (86, 114)), 6, c)
    for i in range(0, 29, 3):
        x, y = pts[i]
        p.line([(x - 2, y - 2), (x + 2, y + 2)], 1.3, shade(c, 0.7))


@item(109)
def _(p):
    c = rgb(0xa0a4ac)
    p.poly([(58, 36), (70, 36), (68, 104), (64, 116), (60, 104)], c)
    p.poly([(58, 36), (64, 36), (64, 116), (60, 104)], shade(c, 1.2))
    p.poly(rrect_pts(42, 26, 86, 38, 3), shade(c, 0.9))
    p.poly(rrect_pts(42, 26, 86, 31, 2), shade(c, 1.2))
    p.ell(66, 80, 3, 5, rgb(0xb0603a))


@item(110)
def _(p):
    c = rgb(0xf07890)
    p.poly([(24, 40), (42, 32), (60, 38), (78, 28), (104, 36), (98, 62), (106, 88), (84, 98), (62, 92), (40, 100), (22, 86), (30, 62)], c)
    p.poly([(24, 40), (42, 32), (60, 38), (78, 28), (104, 36), (98, 62), (64, 64), (30, 62)], shade(c, 1.08))
    for row in range(4):
        for col in range(5):
            x, y = 34 + col * 16 + (8 if row % 2 else 0), 44 + row * 15
            if x < 100:
                p.ell(x, y, 3.5, 3.5, (255, 246, 240), n=12)


@item(111)
def _(p):
    c = rgb(0xb87a3a)
    p.facet(ngon(64, 64, 40, 40, 14), c, 0.3)
    ring(p, 64, 64, 33, 30, shade(c, 0.7))
    p.poly(rrect_pts(56, 56, 72, 72, 2), shade(c, 0.45))
    for a in range(0, 360, 45):
        r = math.radians(a)
        p.ell(64 + math.cos(r) * 22, 64 + math.sin(r) * 22, 2, 2, shade(c, 1.3), n=8)
    p.ell(90, 42, 4, 3, rgb(0x5cb08a))


@item(112)
def _(p):
    c = rgb(0xd89a48)
    p.poly(rrect_pts(58, 20, 70, 36, 3), shade(c, 0.8))
    p.facet(ngon(64, 68, 36, 36, 14), c, 0.35)
    p.line([(34, 64), (94, 64)], 3, shade(c, 0.7))
    p.poly([(56, 74), (72, 74), (68, 92), (60, 92)], shade(c, 0.45))
    p.ell(64, 92, 5, 5, shade(c, 0.45))
    p.gloss(48, 52, 5, 9, -40, shade(c, 1.6))


@item(113)
def _(p):
    c = rgb(0x8c98a8)
    p.facet(gear_pts(64, 64, 44, 10, 9), c, 0.35, centre=(60, 60))
    p.poly(ngon(64, 64, 24, 24, 20), shade(c, 0.8))
    p.poly(ngon(64, 64, 11, 11, 16), rgb(0x3a3e48))
    for a in range(0, 360, 90):
        r = math.radians(a + 45)
        p.ell(64 + math.cos(r) * 18, 64 + math.sin(r) * 18, 3, 3, shade(c, 0.6), n=10)


@item(114)
def _(p):
    c = rgb(0xe0b040)
    ring(p, 44, 44, 22, 11, c)
    p.ell(44, 44, 11, 11, rgb(0x7a5a20))
    p.line([(58, 58), (104, 104)], 9, c)
    p.poly([(86, 86), (104, 86), (104, 94), (94, 94), (94, 100), (86, 100)], c)
    p.line([(30, 32), (40, 26)], 3, shade(c, 1.5))
    p.line([(62, 60), (100, 98)], 2.5, shade(c, 1.4), caps=False)


@item(115)
def _(p):
    bottle(p, 60, 62, rgb(0x9ad0c8), rgb(0x5aa8b0), level=0.3, w=42, h=56)
    p.poly(rotate(rrect_pts(48, 50, 74, 78, 2), 61, 64, 18), rgb(0xf4ead0))
    p.line(rotate([(52, 58), (70, 58)], 61, 64, 18), 1.5, rgb(0xb89a70))
    p.line(rotate([(52, 66), (68, 66)], 61, 64, 18), 1.5, rgb(0xb89a70))
    p.line(rotate([(61, 50), (61, 78)], 61, 64, 18), 2, rgb(0xd84a4a))


@item(116)
def _(p):
    c = rgb(0xf4eede)
    p.ell(64, 110, 26, 6, rgb(0xb8863a))
    p.poly(rrect_pts(48, 50, 80, 110, 3), c)
    p.poly(rrect_pts(48, 50, 60, 110, 3), shade(c, 1.1))
    p.poly([(58, 50), (58, 66), (62, 62), (62, 50)], shade(c, 0.9))
    p.line([(64, 50), (64, 42)], 2, rgb(0x3a3030))
    p.poly(drop_pts(64, 32, 6), rgb(0xf8a030))
    p.poly(drop_pts(64, 34, 3.2), rgb(0xfff0a0))


@item(117)
def _(p):
    p.line([(78, 78), (106, 106)], 12, rgb(0x7a4a2a))
    p.line([(82, 82), (104, 104)], 4, rgb(0x9a6a44), caps=False)
    ring(p, 56, 56, 34, 26, rgb(0xc8a040))
    p.ell(56, 56, 26, 26, rgb(0xbfe4f0))
    p.gloss(46, 44, 6, 10, -40, (255, 255, 255))


@item(118)
def _(p):
    c = rgb(0xc8943a)
    p.facet(ngon(64, 64, 42, 42, 16), c, 0.3)
    p.ell(64, 64, 34, 34, rgb(0xf6f0dc))
    for a in range(0, 360, 90):
        r = math.radians(a - 90)
        p.line([(64 + math.cos(r) * 26, 64 + math.sin(r) * 26), (64 + math.cos(r) * 31, 64 + math.sin(r) * 31)], 2, rgb(0x5a4a3a))
    p.poly([(64, 36), (70, 64), (58, 64)], rgb(0xe03a3a))
    p.poly([(64, 92), (70, 64), (58, 64)], rgb(0x5a6070))
    p.ell(64, 64, 3, 3, rgb(0x3a3030))
    p.poly(rrect_pts(58, 14, 70, 24, 3), c)


@item(119)
def _(p):
    c = rgb(0xd8b040)
    p.line([(64, 22), (64, 12), (84, 10)], 3, shade(c, 0.8))
    ring(p, 64, 18, 8, 4, c)
    p.facet(ngon(64, 70, 42, 42, 16), c, 0.3)
    p.ell(64, 70, 34, 34, rgb(0xfaf4e4))
    for a in range(0, 360, 30):
        r = math.radians(a)
        p.ell(64 + math.cos(r) * 28, 70 + math.sin(r) * 28, 1.8, 1.8, rgb(0x5a4a3a), n=8)
    p.line([(64, 70), (64, 48)], 3, rgb(0x3a3030))
    p.line([(64, 70), (80, 78)], 3, rgb(0x3a3030))


@item(120)
def _(p):
    wood = rgb(0xb06a3a)
    p.poly([(28, 62), (100, 62), (100, 104), (28, 104)], wood)
    p.poly([(28, 62), (64, 62), (64, 104), (28, 104)], shade(wood, 1.08))
    p.poly([(28, 62), (100, 62), (92, 30), (20, 30)], shade(wood, 1.2))
    p.poly([(24, 34), (88, 34), (94, 58), (30, 58)], rgb(0xe8d4a8))
    p.line([(28, 80), (100, 80)], 2, rgb(0xf0c040))
    p.line([(100, 80), (110, 80), (110, 72)], 3, rgb(0xc8a040))
    p.poly([(76, 14), (80, 12), (82, 26), (78, 28)], rgb(0x3a3050))
    p.ell(75, 28, 4, 3, rgb(0x3a3050))
    p.poly([(44, 20), (48, 18), (50, 30), (46, 32)], rgb(0x3a3050))
    p.ell(43, 32, 4, 3, rgb(0x3a3050))


@item(121)
def _(p):
    c = rgb(0xe0b040)
    p.facet([(24, 80), (40, 64), (88, 64), (104, 54), (110, 58), (94, 82), (78, 92), (44, 92)], c, 0.35, centre=(60, 76))
    p.poly([(40, 64), (88, 64), (80, 54), (48, 54)], shade(c, 0.8))
    p.ell(64, 50, 8, 5, c)
    p.line([(40, 74), (24, 62), (30, 56)], 4, c)
    p.poly(rrect_pts(46, 92, 82, 100, 2), shade(c, 0.75))
    for i, y in enumerate((36, 26, 16)):
        p.ell(68 + i * 6, y, 5 - i, 4 - i, rgb(0xb8a8e8), n=12)


@item(122)
def _(p):
    c = rgb(0xe8d4a0)
    p.poly([(24, 34), (96, 30), (104, 94), (30, 98)], c)
    p.poly([(24, 34), (60, 32), (64, 96), (30, 98)], shade(c, 1.06))
    p.ell(24, 66, 6, 34, shade(c, 0.8))
    p.ell(100, 62, 6, 34, shade(c, 0.8))
    p.line([(36, 86), (50, 70), (46, 58), (64, 52), (70, 62)], 2, rgb(0xa06a3a))
    p.line([(78, 52), (88, 62)], 3.5, rgb(0xd83a2a))
    p.line([(88, 52), (78, 62)], 3.5, rgb(0xd83a2a))
    p.facet(ngon(44, 44, 6, 4, 6), rgb(0x5aa060), 0.2)


@item(123)
def _(p):
    c = rgb(0x3a5aa8)
    p.line([(56, 78), (40, 112)], 3, rgb(0x6a4a2a))
    p.line([(62, 78), (76, 112)], 3, rgb(0x6a4a2a))
    p.line([(24, 90), (60, 66)], 14, shade(c, 0.9))
    p.line([(54, 70), (96, 42)], 18, c)
    p.line([(92, 44), (104, 36)], 22, rgb(0xd8b040), caps=False)
    p.line([(30, 84), (96, 40)], 3, shade(c, 1.4), caps=False)
    p.line([(60, 66), (62, 70)], 20, rgb(0xd8b040), caps=False)


@item(124)
def _(p):
    c = rgb(0xf2c232)
    pts = [(26, 94), (22, 40), (44, 62), (64, 30), (84, 62), (106, 40), (102, 94)]
    p.facet(pts, c, 0.35, centre=(60, 72))
    p.poly(rrect_pts(24, 86, 104, 102, 3), shade(c, 0.85))
    for x, cc in ((44, 0xe03a4a), (64, 0x3a7ae8), (84, 0x3ac070)):
        p.facet(ngon(x, 94, 5, 5, 6), rgb(cc), 0.3)
    for x, y in ((22, 40), (64, 30), (106, 40)):
        p.ell(x, y, 5, 5, rgb(0xfff0c0))


@item(125)
def _(p):
    p.line([(28, 108), (72, 58)], 6, rgb(0x7a4a8a))
    p.line([(30, 104), (70, 60)], 2, rgb(0xa87ac0), caps=False)
    p.star(80, 46, 28, 12, 5, rgb(0xf6d240), rot=-80)
    for x, y in ((40, 40), (104, 76), (30, 66)):
        p.sparkle(x, y, 6, rgb(0xffe9a0))


@item(126)
def _(p):
    c = rgb(0xb03a5a)
    p.poly([(24, 66), (104, 66), (100, 106), (28, 106)], c)
    p.poly([(24, 66), (64, 66), (64, 106), (28, 106)], shade(c, 1.08))
    for x, cc in ((40, 0xf0d040), (56, 0x40c8e8), (72, 0xe84a60), (86, 0x60d070)):
        p.facet(ngon(x, 60, 8, 8, 6), rgb(cc), 0.35)
    p.poly([(20, 50), (108, 50), (104, 28), (24, 28)], shade(c, 1.2))
    p.poly([(20, 50), (108, 50), (106, 56), (22, 56)], shade(c, 0.8))
    p.line([(24, 72), (104, 72)], 2.5, rgb(0xf0c040))
    p.poly(rrect_pts(58, 76, 70, 90, 2), rgb(0xf0c040))


@item(127)
def _(p):
    c = rgb(0xf6c832)
    p.facet(ngon(64, 72, 38, 38, 14), c, 0.38)
    p.line([(32, 68), (96, 68)], 3.5, shade(c, 0.7))
    p.poly([(56, 78), (72, 78), (68, 96), (60, 96)], shade(c, 0.45))
    p.ell(64, 96, 5, 5, shade(c, 0.45))
    p.gloss(48, 56, 5, 9, -40, (255, 250, 220))
    red = rgb(0xe03a3a)
    p.poly([(64, 34), (38, 18), (40, 40)], red)
    p.poly([(64, 34), (90, 18), (88, 40)], shade(red, 0.85))
    p.ell(64, 34, 6, 6, shade(red, 0.8))


@item(128)
def _(p):
    wood = rgb(0x8a5a34)
    glass = rgb(0xd6eaf2)
    p.poly([(38, 24), (90, 24), (66, 64), (90, 104), (38, 104), (62, 64)], glass)
    p.poly([(46, 30), (82, 30), (64, 60)], glass)
    p.poly([(64, 66), (84, 100), (44, 100)], rgb(0xf0c870))
    p.poly([(52, 34), (76, 34), (64, 52)], rgb(0xf0c870))
    p.line([(64, 52), (64, 96)], 1.5, rgb(0xf0c870))
    p.poly(rrect_pts(28, 14, 100, 26, 3), wood)
    p.poly(rrect_pts(28, 102, 100, 114, 3), wood)
    p.line([(34, 26), (34, 102)], 4, shade(wood, 1.2))
    p.line([(94, 26), (94, 102)], 4, shade(wood, 0.9))


@item(129)
def _(p):
    c = rgb(0x8a8a80)
    p.facet([(28, 24), (100, 20), (104, 108), (24, 104)], c, 0.25, centre=(60, 60))
    p.poly([(70, 20), (100, 20), (104, 52), (84, 40)], shade(c, 0.6))
    rng = random.Random(129)
    for row in range(5):
        for col in range(4):
            x, y = 36 + col * 14, 40 + row * 13
            if x > 78 and y < 50:
                continue
            kind = rng.random()
            d = shade(c, 0.55)
            if kind < 0.33:
                p.line([(x, y), (x + 8, y), (x + 4, y + 7)], 2, d)
            elif kind < 0.66:
                p.ell(x + 4, y + 3, 3.5, 3.5, d, n=12)
                p.ell(x + 4, y + 3, 1.8, 1.8, c, n=10)
            else:
                p.line([(x, y + 6), (x + 4, y), (x + 8, y + 6)], 2, d)


@item(130)
def _(p):
    c = rgb(0x2a3a7a)
    p.poly([(30, 26), (98, 26), (98, 106), (30, 106)], shade(c, 0.8))
    p.poly([(34, 22), (100, 22), (100, 100), (34, 100)], c)
    p.poly([(100, 26), (104, 30), (104, 104), (100, 100)], rgb(0xf0ead8))
    p.poly([(34, 22), (42, 22), (42, 100), (34, 100)], shade(c, 0.7))
    pts = [(54, 44), (68, 38), (80, 50), (74, 70), (88, 84)]
    p.line(pts, 1.4, rgb(0xa8b8f0))
    for x, y in pts:
        p.sparkle(x, y, 5, rgb(0xfff0b0))


# --- 6: treasures of the planet -----------------------------------------------------------------

@item(131)
def _(p):
    c = rgb(0xb8a0e8)
    pts = [(18, 104)] + bez((18, 104), (64, 30), (110, 104), 12)[1:]
    p.facet(pts, c, 0.3, centre=(56, 82))
    p.poly([(18, 104), (110, 104), (100, 110), (28, 110)], shade(c, 0.75))
    stars_in(p, 64, 86, 30, 12, 131, 7, rgb(0xfff4c0), 3.4)
    p.star(86, 34, 12, 5, 5, rgb(0xf6d040))
    p.line([(80, 40), (60, 56)], 2, rgb(0xf6e080))


@item(132)
def _(p):
    bows = [rgb(h) for h in (0xe8403a, 0xf58a2a, 0xf6d23a, 0x5cc050, 0x3a9ae0, 0x8a5ad0)]
    pts = drop_pts(64, 76, 30)
    p.poly(pts, bows[0])
    for i, cc in enumerate(bows):
        y = 26 + i * 15
        band = clip_below(pts, y)
        p.poly(band, cc)
    p.gloss(52, 70, 5, 12, -15, (255, 255, 255))


@item(133)
def _(p):
    c = rgb(0xbfe8f6)
    leaf(p, (20, 108), (108, 84), 30, rgb(0x6ab04a), bend=-12)
    p.facet(ngon(62, 62, 30, 30, 14), c, 0.3)
    p.ell(70, 70, 16, 14, shade(c, 1.2))
    p.gloss(52, 50, 6, 10, -40, (255, 255, 255))
    p.ell(78, 74, 4, 4, rgb(0xfff6c8))


@item(134)
def _(p):
    c = rgb(0xf0f4fa)
    for x, y, r in ((40, 72, 20), (88, 72, 20), (56, 56, 24), (78, 54, 20), (64, 78, 22)):
        p.facet(ngon(x, y, r, r * 0.92, 10), c, 0.22)
    p.poly([(24, 80), (104, 80), (98, 92), (30, 92)], shade(c, 0.88))


@item(135)
def _(p):
    for y, ln, c in ((40, 76, 0xb8e4f0), (64, 90, 0xd8f4fa), (88, 66, 0x9ad4e8)):
        start = 64 - ln / 2
        pts = [(start + i * ln / 12, y + 6 * math.sin(i * 0.6)) for i in range(13)]
        p.line(pts, 5, rgb(c))
        ex, ey = pts[-1]
        curl = [(ex + 8 * math.sin(t), ey - 8 + 8 * math.cos(t)) for t in [i * 0.5 for i in range(10)]]
        p.line(curl, 5, rgb(c))
    for x, y in ((30, 54), (96, 98)):
        leaf(p, (x, y), (x + 12, y - 8), 8, rgb(0x7ac060), vein=False)


@item(136)
def _(p):
    c = rgb(0xd8e0f0)
    outer = ngon(64, 64, 44, 44, 18, 0, 70, 290)
    inner = ngon(84, 58, 32, 36, 14, 0, 110, 250)
    p.poly(outer + inner[::-1], c)
    p.poly([(40, 30), (30, 60), (38, 92), (46, 64)], shade(c, 1.15))
    for x, y, r in ((36, 50, 4), (44, 82, 5), (30, 72, 3)):
        p.ell(x, y, r, r, shade(c, 0.8), n=12)


@item(137)
def _(p):
    c = rgb(0xf8b830)
    for i in range(12):
        a = math.radians(i * 30)
        ln = 48 if i % 2 == 0 else 40
        p.poly([(64 + math.cos(a - 0.18) * 26, 64 + math.sin(a - 0.18) * 26), (64 + math.cos(a) * ln, 64 + math.sin(a) * ln),
                (64 + math.cos(a + 0.18) * 26, 64 + math.sin(a + 0.18) * 26)], rgb(0xf88a28) if i % 2 else rgb(0xf8c038))
    p.facet(ngon(64, 64, 28, 28, 14), c, 0.3)
    p.gloss(54, 54, 5, 8, -40, rgb(0xfff4c0))


@item(138)
def _(p):
    c = rgb(0xa8d8f8)
    for i in range(6):
        a = math.radians(-90 + i * 60)
        end = (64 + math.cos(a) * 46, 64 + math.sin(a) * 46)
        p.line([(64, 64), end], 6, c)
        for t, l in ((0.5, 12), (0.75, 9)):
            bx, by = 64 + math.cos(a) * 46 * t, 64 + math.sin(a) * 46 * t
            for s in (-1, 1):
                b = a + s * math.radians(55)
                p.line([(bx, by), (bx + math.cos(b) * l, by + math.sin(b) * l)], 4, c)
    p.facet(ngon(64, 64, 10, 10, 6, 30), shade(c, 1.3), 0.3)


@item(139)
def _(p):
    c = rgb(0xf4d83a)
    rock(p, 64, 72, 38, 30, rgb(0x5a5a6e), 139, n=9)
    p.poly([(70, 30), (48, 70), (62, 70), (52, 108), (84, 60), (70, 60), (82, 30)], c)
    p.poly([(70, 30), (48, 70), (62, 70), (52, 108), (66, 64), (74, 30)], shade(c, 1.2))


@item(140)
def _(p):
    x0, y0, x1, y1, fy = bottle(p, 64, 58, rgb(0xd4ecf4), rgb(0x2a78d8), level=0.62, w=50, h=58, neck=16)
    wave = [(x0 + 3 + i * (x1 - x0 - 6) / 10, fy + 3 * math.sin(i * 1.3)) for i in range(11)]
    p.line(wave, 3, rgb(0x9ad8ff), caps=False)
    p.poly(clip_below(rrect_pts(x0 + 3, y0 + 3, x1 - 3, y1 - 3, 12), fy + 16), rgb(0x1a58b0))
    p.line([(x0 + 7, y0 + 8), (x0 + 7, y1 - 12)], 3.5, rgb(0xeef8ff))


@item(141)
def _(p):
    c = rgb(0x5cc878)
    spiral = [(64 + (40 - t * 1.3) * math.cos(t * 0.3), 64 + (40 - t * 1.3) * math.sin(t * 0.3)) for t in range(0, 26)]
    p.line(spiral, 7, c)
    p.line(spiral, 2.5, shade(c, 1.4))
    for i in (3, 10, 17):
        x, y = spiral[i]
        leaf(p, (x, y), (x + 12, y - 14), 11, rgb(0x3a9a50), vein=False)


@item(142)
def _(p):
    sky = [rgb(h) for h in (0x8a4aa8, 0xd8507a, 0xf0803a, 0xf8b840)]
    disc = ngon(64, 64, 44, 44, 24)
    for i, cc in enumerate(sky):
        p.poly(clip_below(disc, 20 + i * 16), cc)
    sun = ngon(64, 80, 18, 18, 16)
    p.poly([pt for pt in sun if pt[1] <= 80] + [(46, 80)], rgb(0xfff0a0))
    p.poly(clip_below(disc, 80), rgb(0x4a3a7a))
    p.line([(36, 92), (92, 92)], 2, rgb(0xf0a060), caps=False)


@item(143)
def _(p):
    c = rgb(0xfff2c0)
    for i in range(9):
        a = math.radians(180 + i * 22.5)
        p.poly([(64 + math.cos(a - 0.08) * 24, 84 + math.sin(a - 0.08) * 24), (64 + math.cos(a) * 50, 84 + math.sin(a) * 50),
                (64 + math.cos(a + 0.08) * 24, 84 + math.sin(a + 0.08) * 24)], rgb(0xffe08a) if i % 2 else rgb(0xffd0a0))
    half = [(64 + 22 * math.cos(math.radians(a)), 84 + 22 * math.sin(math.radians(a))) for a in range(180, 361, 15)]
    p.facet(half, c, 0.2, centre=(60, 80))
    p.poly(rrect_pts(16, 84, 112, 100, 3), rgb(0x7ab0e0))
    p.line([(26, 92), (102, 92)], 2, rgb(0xc8e4f8))


@item(144)
def _(p):
    x0, y0, x1, y1, fy = bottle(p, 64, 56, rgb(0x2a3060), rgb(0x1a1e48), level=1.0, w=56, h=62, neck=24, cork=rgb(0xc8943a))
    stars_in(p, 64, 86, 20, 22, 144, 9, rgb(0xfff0a0), 4.2)
    p.line([(x0 + 7, y0 + 8), (x0 + 7, y1 - 12)], 3.5, rgb(0x6a70b0))


@item(145)
def _(p):
    c = rgb(0xc8b8f0)
    p.facet([(22, 70), (40, 28), (90, 22), (108, 58), (84, 104), (38, 102)], c, 0.35)
    p.ell(64, 64, 30, 30, rgb(0xf8f4ff))
    for a in range(0, 360, 30):
        r = math.radians(a)
        p.line([(64 + math.cos(r) * 24, 64 + math.sin(r) * 24), (64 + math.cos(r) * 28, 64 + math.sin(r) * 28)], 2, rgb(0x5a4a8a))
    p.line([(64, 64), (64, 42)], 3, rgb(0x5a4a8a))
    p.line([(64, 64), (80, 70)], 3, rgb(0x5a4a8a))
    p.line([(80, 22), (72, 40), (86, 50), (80, 64)], 1.6, shade(c, 0.7))


@item(146)
def _(p):
    feather(p, (40, 114), (88, 18), 38, rgb(0xf0c8f0), bend=12, c2=rgb(0xc8c8f8), barbs=0)
    p.poly(ngon(92, 92, 14, 14, 16, 0, 60, 300) + ngon(100, 88, 11, 12, 10, 0, 250, 110), rgb(0xfff0a0))
    stars_in(p, 64, 50, 30, 24, 146, 3, rgb(0xfffbe0), 4)


@item(147)
def _(p):
    c = rgb(0xf8d038)
    p.line(bez((88, 90), (104, 104), (112, 116), 4), 4, rgb(0xf8e890))
    p.star(58, 60, 46, 20, 5, c, rot=-90, k=0.38)
    p.gloss(48, 46, 4, 8, -30, rgb(0xfff8d0))


@item(148)
def _(p):
    c = rgb(0x6ac0e0)
    band = rgb(0xf0c860)
    ring_pts = ngon(64, 68, 52, 13, 36, -14)
    back = [pt for k, pt in enumerate(ring_pts) if 18 <= k <= 36]
    p.line(back, 6, shade(band, 0.85))
    p.facet([(64 + 30 * math.cos(a), 66 + (40 if math.sin(a) < 0 else 32) * math.sin(a)) for a in [2 * math.pi * i / 14 for i in range(14)]], c, 0.3)
    p.poly(clip_below(ngon(64, 66, 30, 32, 16), 78), rgb(0x4aa860))
    p.line(ring_pts[:19], 6, band)
    p.gloss(52, 48, 4, 8, -30, (255, 255, 255))


@item(149)
def _(p):
    c = rgb(0x2a2a6a)
    p.facet(drop_pts(64, 76, 30), c, 0.3, centre=(60, 70))
    p.line(bez((42, 90), (64, 60), (88, 70)), 5, rgb(0x8a6ae0))
    stars_in(p, 64, 76, 20, 18, 149, 7, rgb(0xfff0c0), 3.2)
    p.gloss(50, 62, 3, 8, -15, rgb(0xa8a8f0))


@item(150)
def _(p):
    for end, ctrl, w, c in (((16, 110), (40, 70), 18, 0x8ac8f0), ((28, 116), (56, 86), 12, 0xc8ecff), ((12, 90), (38, 58), 8, 0xe8f6ff)):
        p.line(bez((84, 44), ctrl, end, 10), w, rgb(c))
    p.star(86, 42, 24, 11, 5, rgb(0xf8e060), rot=-80)


@item(151)
def _(p):
    for i, c in enumerate((0x4ae8a0, 0x5ab8e8, 0xb070e8)):
        y = 30 + i * 22
        top = [(16 + j * 8, y + 8 * math.sin(j * 0.7 + i)) for j in range(13)]
        bot = [(x, y2 + 24) for x, y2 in top][::-1]
        p.poly(top + bot, rgb(c))
        for j in range(0, 13, 2):
            x, yy = top[j]
            p.line([(x, yy + 2), (x, yy + 20)], 1.5, shade(rgb(c), 1.35), caps=False)


@item(152)
def _(p):
    c = rgb(0x8a4ae0)
    pts = [(64, 14)] + [(64 + 26 * math.cos(math.radians(a)), 78 + 32 * math.sin(math.radians(a))) for a in range(-10, 191, 20)]
    p.facet(pts, c, 0.35)
    p.line(bez((64, 100), (56, 70), (64, 30)), 2, rgb(0xd0a8ff))
    stars_in(p, 64, 76, 14, 18, 152, 4, rgb(0xfff0c0), 3.5)
    leaf(p, (64, 16), (84, 6), 10, rgb(0x6ae0a0), vein=False)


@item(153)
def _(p):
    c = rgb(0xf04a6a)
    for i in range(8):
        a = math.radians(i * 45 + 22.5)
        p.poly([(64 + math.cos(a - 0.2) * 30, 66 + math.sin(a - 0.2) * 30), (64 + math.cos(a) * 50, 66 + math.sin(a) * 50),
                (64 + math.cos(a + 0.2) * 30, 66 + math.sin(a + 0.2) * 30)], rgb(0xf8d060))
    p.facet(heart_pts(64, 66, 2.3), c, 0.36, centre=(58, 62))
    p.star(64, 64, 14, 6, 5, rgb(0xfff0a0))


@item(154)
def _(p):
    for i in range(16):
        a = math.radians(i * 22.5)
        ln = 52 if i % 2 == 0 else 36
        p.poly([(64 + math.cos(a - 0.12) * 14, 64 + math.sin(a - 0.12) * 14), (64 + math.cos(a) * ln, 64 + math.sin(a) * ln),
                (64 + math.cos(a + 0.12) * 14, 64 + math.sin(a + 0.12) * 14)], rgb(0xfff6c8) if i % 2 == 0 else rgb(0xc8e8ff))
    p.facet(ngon(64, 64, 20, 20, 12), rgb(0xfffcf0), 0.15)
    p.star(64, 64, 12, 4, 4, (255, 255, 255), rot=-90, k=0.1)


@item(155)
def _(p):
    gold = rgb(0xe8b840)
    glass = rgb(0xe0e4f8)
    p.poly([(40, 24), (88, 24), (66, 64), (88, 104), (40, 104), (62, 64)], glass)
    p.poly([(64, 70), (84, 100), (44, 100)], rgb(0xb89af0))
    p.poly([(46, 30), (82, 30), (64, 58)], rgb(0xb89af0))
    p.line([(64, 58), (64, 100)], 1.5, rgb(0xb89af0))
    p.poly(rrect_pts(30, 14, 98, 26, 3), gold)
    p.poly(rrect_pts(30, 102, 98, 114, 3), gold)
    loop = [(64 + 22 * math.sin(t), 64 + 11 * math.sin(2 * t)) for t in [2 * math.pi * i / 40 for i in range(41)]]
    p.line(loop, 4, rgb(0xf8d860))


@item(156)
def _(p):
    sea = rgb(0x3a8ae0)
    p.facet(ngon(64, 64, 44, 44, 16), sea, 0.3)
    land = rgb(0x58b860)
    p.facet([(36, 40), (56, 30), (66, 44), (58, 62), (40, 66), (30, 54)], land, 0.25)
    p.facet([(68, 66), (88, 60), (98, 76), (84, 96), (70, 90)], land, 0.25)
    p.facet([(74, 30), (86, 34), (84, 42), (74, 40)], land, 0.25)
    p.line(bez((24, 80), (60, 100), (100, 86)), 3, rgb(0xf4f8ff))
    p.gloss(46, 42, 6, 10, -40, rgb(0xbfe0ff))


# ---------------------------------------------------------------------------------------------
# Rarity marks, composing, PNG.

SPARKLE_SLOTS = [(104, 22, 11), (22, 24, 9), (108, 98, 9), (20, 104, 8)]


def add_rarity(p, rarity):
    for x, y, r in SPARKLE_SLOTS[:max(rarity - 1, 0)]:
        p.sparkle(x, y, r, (255, 240, 160))
        p.sparkle(x, y, r * 0.45, (255, 255, 255))


def union(rows_spans):
    out = {}
    for y, spans in rows_spans.items():
        spans.sort()
        merged = []
        for a, b in spans:
            if merged and a <= merged[-1][1]:
                if b > merged[-1][1]:
                    merged[-1][1] = b
            else:
                merged.append([a, b])
        out[y] = merged
    return out


def dilate(silhouette, r):
    rows = {}
    for y, spans in silhouette.items():
        for dy in range(-r, r + 1):
            yy = y + dy
            if not 0 <= yy < W:
                continue
            w = int(math.sqrt(r * r - dy * dy))
            lst = rows.setdefault(yy, [])
            for a, b in spans:
                lst.append((max(a - w, 0), min(b + w, W)))
    return union(rows)


def compose(p, rarity):
    buf = [bytearray(W * 4) for _ in range(W)]
    sil = {}
    for _, spans in p.ops:
        for y, a, b in spans:
            sil.setdefault(y, []).append((a, b))
    sil = union(sil)
    # Outline rings from the outside in; each ring is a dilation of the whole silhouette, so the
    # outline hugs the item and the sparkles as one sticker.
    rings = [(6 * SS, OUTLINE), (4 * SS + 2, GOLD), (2 * SS + 2, OUTLINE)] if rarity >= 5 else [(2 * SS + 2, OUTLINE)]
    for r, c in rings:
        px = bytes((c[0], c[1], c[2], 255))
        for y, spans in dilate(sil, r).items():
            row = buf[y]
            for a, b in spans:
                row[a * 4:b * 4] = px * (b - a)
    for c, spans in p.ops:
        px = bytes((c[0], c[1], c[2], 255))
        for y, a, b in spans:
            buf[y][a * 4:b * 4] = px * (b - a)
    return downsample(buf)


def downsample(buf):
    """Averages each SS x SS block; colour over the covered samples only (straight alpha)."""
    out = []
    n = SS * SS
    empty = bytes(W * 4)
    for oy in range(SIZE):
        src = buf[oy * SS:(oy + 1) * SS]
        line = bytearray(SIZE * 4)
        if all(r == empty for r in src):
            out.append(bytes(line))
            continue
        for ox in range(SIZE):
            a0, a1 = ox * SS * 4, (ox + 1) * SS * 4
            blocks = [r[a0:a1] for r in src]
            first = blocks[0]
            if first == first[:4] * SS and all(b == first for b in blocks[1:]):
                line[ox * 4:ox * 4 + 4] = first[:4]
                continue
            cnt = rs = gs = bs = 0
            for b in blocks:
                for k in range(0, SS * 4, 4):
                    if b[k + 3]:
                        cnt += 1
                        rs += b[k]
                        gs += b[k + 1]
                        bs += b[k + 2]
            if cnt:
                line[ox * 4:ox * 4 + 4] = bytes(((rs + cnt // 2) // cnt, (gs + cnt // 2) // cnt, (bs + cnt // 2) // cnt,
                                                 (255 * cnt + n // 2) // n))
        out.append(bytes(line))
    return out


def png(rows):
    """RGBA rows, top first, as PNG bytes."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
    raw = b"".join(b"\x00" + r for r in rows)
    # The size is the rows': the icons' generators write other sizes than SIZE with this.
    header = struct.pack(">IIBBBBB", len(rows[0]) // 4, len(rows), 8, 6, 0, 0, 0)  # 8-bit RGBA, no interlace
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def read_master(path):
    rarities = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            if "//" in line or not line.strip():
                continue
            cols = line.rstrip("\n").split(",")
            rarities[int(cols[0])] = int(cols[5])
    return rarities


def draw(item_id, rarity):
    p = Pic()
    ITEMS[item_id](p)
    add_rarity(p, rarity)
    return png(compose(p, rarity))


def main(argv):
    ap = argparse.ArgumentParser(description="Draws the item pictures.")
    ap.add_argument("--out", default=os.path.join(HERE, "Textures", "Item"), help="folder for Item_<id>.png")
    ap.add_argument("--only", type=int, nargs="*", help="draw only these ids")
    args = ap.parse_args(argv)
    rarities = read_master(MASTER)
    missing = sorted(set(rarities) - set(ITEMS))
    if missing:
        sys.exit(f"no drawing for the items {missing}")
    os.makedirs(args.out, exist_ok=True)
    for item_id in args.only or sorted(rarities):
        with open(os.path.join(args.out, f"Item_{item_id}.png"), "wb") as f:
            f.write(draw(item_id, rarities[item_id]))


if __name__ == "__main__":
    main(sys.argv[1:])
