#!/usr/bin/env python3
"""Draws the game's icon, content/Icons/velbrook-<size>.png, at 16, 32, 48, 64, 128 and 256 pixels.

Re-run after changing the drawing below (Python 3, standard library only):

    python3 content/Icons/generate_game_icon.py            # rewrites the committed icons
    python3 content/Icons/generate_game_icon.py --out DIR  # writes them into DIR instead

and commit the changed PNGs with this file; a test regenerates them into a temporary folder and
compares them byte for byte.

The icon is the game in one picture: a small round pastel planet, flat-shaded in low-poly facets,
with the camp's tent on its top and a soft sky ring around it (its back half behind the planet,
its front half over it), on a transparent square. The window's icon (engine/front/sdl/SdlFront)
and the desktop's menu (share/icons/hicolor/<N>x<N>/apps/velbrook.png once installed) use it.

Every size is drawn from the same shapes, not scaled from a larger picture: the shapes are given
on a unit square and filled at SS x SS samples a pixel of each size, averaged down (straight
alpha), so that the edges are antialiased at every size. The dark outline round every layer
(the item pictures' sticker look) is at least a pixel wide, so the planet, ring and tent stay
apart at 16 px; the details that would be a smudge below 32 px (the door, the flag, the
sparkles, the planet's meadow) are left out there. The PNG is written by the item pictures'
writer (content/Items/generate_item_pictures.py): fixed filter and compression, so the output
is deterministic.
"""
import argparse
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(HERE, "..", "Items"))
import generate_item_pictures as pictures  # noqa: E402

SIZES = (16, 32, 48, 64, 128, 256)
SS = 4  # samples a pixel a side
LIGHT = (-0.55, -0.83)  # towards the light, image coordinates (y down): upper left, as the item pictures'

OUTLINE = pictures.OUTLINE
PLANET = (150, 214, 176)  # mint
MEADOW = (206, 232, 156)  # pale spring green
LAKE = (156, 204, 236)
RING = (178, 208, 246)  # soft sky blue
RING_LIGHT = (226, 238, 255)
TENT = (246, 152, 128)  # coral
TENT_SHADE = (214, 112, 104)
DOOR = (120, 70, 78)
FLAG = (252, 214, 112)
POLE = (120, 86, 70)
SPARKLE = (255, 246, 196)

# The layout on the unit square (y down).
PLANET_C, PLANET_R = (0.5, 0.6), 0.3
RING_RX, RING_RY, RING_TILT = 0.47, 0.15, -12.0  # outer half-axes, degrees
TENT_BASE_Y, TENT_TOP_Y, TENT_HALF_W = 0.335, 0.1, 0.14


# ---------------------------------------------------------------------------------------------
# Filling: shapes as polygons on the unit square, turned into sample-row spans of one size.

class Canvas:
    def __init__(self, size):
        self.size = size
        self.n = size * SS  # samples a side
        self.rows = [bytearray(self.n * 4) for _ in range(self.n)]

    def spans(self, pts):
        """Even-odd fill of a unit-square polygon: {row: [[x0, x1], ...]} over sample centres."""
        n, k = self.n, self.n
        rows = {}
        m = len(pts)
        for i in range(m):
            x0, y0 = pts[i][0] * k, pts[i][1] * k
            x1, y1 = pts[(i + 1) % m][0] * k, pts[(i + 1) % m][1] * k
            if y0 == y1:
                continue
            if y0 > y1:
                x0, y0, x1, y1 = x1, y1, x0, y0
            slope = (x1 - x0) / (y1 - y0)
            for y in range(max(math.ceil(y0 - 0.5), 0), min(math.ceil(y1 - 0.5), n)):
                rows.setdefault(y, []).append(x0 + (y + 0.5 - y0) * slope)
        out = {}
        for y, xs in rows.items():
            xs.sort()
            for j in range(0, len(xs) - 1, 2):
                a = min(max(math.ceil(xs[j] - 0.5), 0), n)
                b = min(max(math.ceil(xs[j + 1] - 0.5), 0), n)
                if a < b:
                    out.setdefault(y, []).append([a, b])
        return pictures.union(out)

    def paint(self, spans, c):
        px = bytes((c[0], c[1], c[2], 255))
        for y, row_spans in spans.items():
            row = self.rows[y]
            for a, b in row_spans:
                row[a * 4:b * 4] = px * (b - a)

    def dilate(self, spans, r):
        """The spans grown by a disc of r samples."""
        out = {}
        for y, row_spans in spans.items():
            for dy in range(-r, r + 1):
                yy = y + dy
                if not 0 <= yy < self.n:
                    continue
                w = int(math.sqrt(r * r - dy * dy))
                lst = out.setdefault(yy, [])
                for a, b in row_spans:
                    lst.append([max(a - w, 0), min(b + w, self.n)])
        return pictures.union(out)

    def downsample(self):
        """RGBA rows of `size` pixels: each SS x SS block averaged, colour over its covered samples."""
        out = []
        full = SS * SS
        for oy in range(self.size):
            src = self.rows[oy * SS:(oy + 1) * SS]
            line = bytearray(self.size * 4)
            for ox in range(self.size):
                cnt = rs = gs = bs = 0
                for r in src:
                    for k in range(ox * SS * 4, (ox + 1) * SS * 4, 4):
                        if r[k + 3]:
                            cnt += 1
                            rs += r[k]
                            gs += r[k + 1]
                            bs += r[k + 2]
                if cnt:
                    line[ox * 4:ox * 4 + 4] = bytes(((rs + cnt // 2) // cnt, (gs + cnt // 2) // cnt,
                                                     (bs + cnt // 2) // cnt, (255 * cnt + full // 2) // full))
            out.append(bytes(line))
        return out


def union_of(*spans):
    out = {}
    for s in spans:
        for y, row_spans in s.items():
            out.setdefault(y, []).extend([a, b] for a, b in row_spans)
    return pictures.union(out)


# ---------------------------------------------------------------------------------------------
# The shapes.

def lit(c, edge_dir, k):
    """A facet's colour: lighter the more its outward direction faces the light."""
    d = math.hypot(*edge_dir) or 1
    return pictures.shade(c, 1 + k * (edge_dir[0] * LIGHT[0] + edge_dir[1] * LIGHT[1]) / d)


def planet_facets():
    """The planet as a fan of flat triangles from a centre nudged towards the light."""
    cx, cy = PLANET_C
    rim = pictures.ngon(cx, cy, PLANET_R, PLANET_R, 14, rot=-90 + 360 / 28)
    centre = (cx + LIGHT[0] * PLANET_R * 0.3, cy + LIGHT[1] * PLANET_R * 0.3)
    out = []
    for i in range(len(rim)):
        a, b = rim[i], rim[(i + 1) % len(rim)]
        mid = ((a[0] + b[0]) / 2 - cx, (a[1] + b[1]) / 2 - cy)
        out.append(([centre, a, b], lit(PLANET, mid, 0.3)))
    return rim, out


def ring_band(front, width):
    """The ring's front half (nearer, lower on the picture) or its back half, as quads; width on
    the unit square, across the band at its ends."""
    cx, cy = PLANET_C
    steps = 48
    cr, sr = math.cos(math.radians(RING_TILT)), math.sin(math.radians(RING_TILT))
    rx_in, ry_in = RING_RX - width, RING_RY - width * 0.55

    def at(rx, ry, t):
        x, y = rx * math.cos(t), ry * math.sin(t)
        return (cx + x * cr - y * sr, cy + x * sr + y * cr)

    quads = []
    for i in range(steps // 2):
        # Angles 0..pi run through the lower half (y down): the front.
        t0 = math.pi * i / (steps // 2) + (0 if front else math.pi)
        t1 = math.pi * (i + 1) / (steps // 2) + (0 if front else math.pi)
        quad = [at(RING_RX, RING_RY, t0), at(RING_RX, RING_RY, t1), at(rx_in, ry_in, t1), at(rx_in, ry_in, t0)]
        # Lit from above: the far half darker, the near half lightest where it faces the light.
        tm = (t0 + t1) / 2
        if front:
            c = pictures.mix(RING, RING_LIGHT, 0.5 + 0.5 * max(0.0, -math.cos(tm)))
        else:
            c = pictures.shade(RING, 0.9)
        quads.append((quad, c))
    return quads


def tent(detail):
    """The tent on the planet's top: a lit left half, a shaded right half, a door and a flag."""
    cx = PLANET_C[0]
    left, right, top = (cx - TENT_HALF_W, TENT_BASE_Y), (cx + TENT_HALF_W, TENT_BASE_Y), (cx + 0.01, TENT_TOP_Y)
    bottom = (cx + 0.03, TENT_BASE_Y)
    shapes = [([left, top, bottom], TENT), ([bottom, top, right], TENT_SHADE)]
    if detail:
        h = TENT_BASE_Y - TENT_TOP_Y
        shapes.append(([(cx - 0.045, TENT_BASE_Y), (cx + 0.015, TENT_BASE_Y - h * 0.55), (cx + 0.06, TENT_BASE_Y)], DOOR))
        pole = [(top[0] - 0.008, top[1] + 0.01), (top[0] - 0.008, top[1] - 0.075), (top[0] + 0.008, top[1] - 0.075),
                (top[0] + 0.008, top[1] + 0.01)]
        flag = [(top[0] + 0.008, top[1] - 0.075), (top[0] + 0.085, top[1] - 0.052), (top[0] + 0.008, top[1] - 0.03)]
        shapes += [(pole, POLE), (flag, FLAG)]
    return shapes


def meadow():
    """A pale meadow round the tent's foot and a little lake lower down, on the planet's face."""
    cx, cy = PLANET_C
    grass = pictures.ngon(cx - 0.01, cy - PLANET_R * 0.68, 0.2, 0.085, 10)
    lake = pictures.ngon(cx + PLANET_R * 0.38, cy + PLANET_R * 0.38, 0.07, 0.04, 10, rot=-20)
    return [(grass, MEADOW), (lake, LAKE)]


def draw(size):
    cv = Canvas(size)
    detail = size >= 32
    outline = max(SS, round(size * SS * 0.022))  # samples: at least a pixel
    # Below 32 px a pixel-wide band would be all outline.
    ring_w = 0.065 if detail else 0.11
    rim, facets = planet_facets()
    planet = facets + (meadow() if detail else [])
    # Back to front; each layer's outline is its silhouette's (the planet's facets and meadow are
    # inside its rim).
    layers = [ring_band(False, ring_w), planet, ring_band(True, ring_w), tent(detail)]
    filled = [[(cv.spans(pts), c) for pts, c in layer] for layer in layers]
    silhouettes = [union_of(*(s for s, _ in layer)) for layer in filled]
    if detail:
        for silhouette, layer in zip(silhouettes, filled):
            cv.paint(cv.dilate(silhouette, outline), OUTLINE)
            for s, c in layer:
                cv.paint(s, c)
        for x, y, r in ((0.15, 0.24, 0.055), (0.86, 0.3, 0.04), (0.86, 0.88, 0.035)):
            star = cv.spans(pictures.star_pts(x, y, r, r * 0.3, 4))
            cv.paint(cv.dilate(star, max(SS // 2, outline // 2)), OUTLINE)
            cv.paint(star, SPARKLE)
    else:
        # At 16 px an outline between the layers would leave no colour: only the outer one.
        cv.paint(cv.dilate(union_of(*silhouettes), outline), OUTLINE)
        for layer in filled:
            for s, c in layer:
                cv.paint(s, c)
    return pictures.png(cv.downsample())


def main(argv):
    ap = argparse.ArgumentParser(description="Draws the game's icon at every size.")
    ap.add_argument("--out", default=HERE, help="folder for velbrook-<size>.png")
    args = ap.parse_args(argv)
    os.makedirs(args.out, exist_ok=True)
    for size in SIZES:
        with open(os.path.join(args.out, f"velbrook-{size}.png"), "wb") as f:
            f.write(draw(size))


if __name__ == "__main__":
    main(sys.argv[1:])
