#!/usr/bin/env python3
"""Draws the decoration icons, content/Deco/Textures/Deco_<id>.png.

Re-run after changing a model below or in content/DecoContent.cpp (Python 3, standard library
only):

    python3 content/Deco/generate_deco_icons.py            # rewrites the committed icons
    python3 content/Deco/generate_deco_icons.py --out DIR  # writes them into DIR instead
    python3 content/Deco/generate_deco_icons.py --dump-parts  # prints the models' parts

and commit the changed PNGs with this file; a test regenerates them into a temporary folder and
compares them byte for byte, so the icons and their recipe cannot drift apart.

Each icon is the decoration's own model, drawn from the same parts as content/DecoContent.cpp
builds it (the same meshes, facet for facet, placed the same way, in the same colours; a test
compares the parts printed by --dump-parts with the templates' parts): seen
from the front, a little from the right and above, flat-shaded under a light from the upper
left, filling the middle 100 pixels of a 128 x 128 RGBA picture, with the dark outline of the
item pictures (content/Items/generate_item_pictures.py, whose filling, outline, averaging and PNG
writing this reuses). Each part keeps the facets of its mesh: a depth buffer at 4 x 4 samples a
pixel decides what shows, and the average down to pixels antialiases the edges. Output is
deterministic: no clock, no random numbers, fixed PNG settings.

The camp buildings' icons (content/Camp/generate_camp_icons.py) are drawn with this renderer.
"""
import argparse
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(HERE, "..", "Items"))
import generate_item_pictures as pictures  # noqa: E402

SIZE, SS, W = pictures.SIZE, pictures.SS, pictures.W
FRAME = (14, 114)  # output pixels the model is fitted into, on both axes
LIGHT_VIEW = (-0.5, 0.72, -0.48)  # towards the light in view space (x right, y up, z away): upper left, in front
AMBIENT, DIFFUSE = 0.74, 0.42  # shade factor: AMBIENT facing away from the light, AMBIENT + DIFFUSE facing it


# ---------------------------------------------------------------------------------------------
# Vectors and rotations, as engine/core/Math.h has them: Euler angles in degrees turn about z,
# then x, then y.

def add(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def mul(a, s):
    return (a[0] * s, a[1] * s, a[2] * s)


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def norm(a):
    d = math.sqrt(dot(a, a))
    return mul(a, 1 / d) if d > 0 else a


def axis_angle(axis, deg):
    """The 3 x 3 rotation by deg degrees about a unit axis, as rows."""
    x, y, z = norm(axis)
    c, s = math.cos(math.radians(deg)), math.sin(math.radians(deg))
    t = 1 - c
    return ((t * x * x + c, t * x * y - s * z, t * x * z + s * y),
            (t * x * y + s * z, t * y * y + c, t * y * z - s * x),
            (t * x * z - s * y, t * y * z + s * x, t * z * z + c))


def matmul(a, b):
    return tuple(tuple(sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)) for i in range(3))


def apply(m, v):
    return (dot(m[0], v), dot(m[1], v), dot(m[2], v))


IDENTITY = ((1, 0, 0), (0, 1, 0), (0, 0, 1))


def euler(e):
    ex, ey, ez = e
    return matmul(axis_angle((0, 1, 0), ey), matmul(axis_angle((1, 0, 0), ex), axis_angle((0, 0, 1), ez)))


def turn_up_to(d):
    """The rotation that turns +y to d by the shortest way."""
    d = norm(d)
    axis = cross((0, 1, 0), d)
    s, c = math.sqrt(dot(axis, axis)), d[1]
    if s < 1e-6:
        return IDENTITY if c > 0 else axis_angle((1, 0, 0), 180)
    return axis_angle(axis, math.degrees(math.atan2(s, c)))


# ---------------------------------------------------------------------------------------------
# Meshes, vertex for vertex and triangle for triangle as engine/render/Mesh.cpp makes them.

def mesh_box(size):
    h = mul(size, 0.5)
    verts = [(h[0] if i & 1 else -h[0], h[1] if i & 2 else -h[1], h[2] if i & 4 else -h[2]) for i in range(8)]
    tris = []
    for q in ((0, 2, 3, 1), (4, 5, 7, 6), (0, 1, 5, 4), (2, 6, 7, 3), (0, 4, 6, 2), (1, 3, 7, 5)):
        tris += [(q[0], q[1], q[2]), (q[0], q[2], q[3])]
    return verts, tris


def ring(radius, y, segments):
    return [(radius * math.cos(2 * math.pi * i / segments), y, radius * math.sin(2 * math.pi * i / segments))
            for i in range(segments)]


def band(lower, upper, segments):
    out = []
    for i in range(segments):
        j = (i + 1) % segments
        out += [(lower + i, upper + i, upper + j), (lower + i, upper + j, lower + j)]
    return out


def fan(point, first, segments, above):
    out = []
    for i in range(segments):
        j = (i + 1) % segments
        out.append((first + i, point, first + j) if above else (point, first + i, first + j))
    return out


def mesh_cylinder(radius, height, segments):
    verts, tris = [], []
    for i in range(segments):
        a = 2 * math.pi * i / segments
        verts += [(radius * math.cos(a), 0, radius * math.sin(a)), (radius * math.cos(a), height, radius * math.sin(a))]
    bottom = len(verts)
    verts += [(0, 0, 0), (0, height, 0)]
    top = bottom + 1
    for i in range(segments):
        j = (i + 1) % segments
        b0, t0, b1, t1 = 2 * i, 2 * i + 1, 2 * j, 2 * j + 1
        tris += [(b0, t0, t1), (b0, t1, b1), (bottom, b0, b1), (top, t1, t0)]
    return verts, tris


def mesh_cone(radius, height, segments, top_radius):
    verts = ring(radius, 0, segments) + [(0, 0, 0)]
    tris = fan(segments, 0, segments, False)
    if top_radius > 0:
        upper = len(verts)
        verts += ring(top_radius, height, segments)
        tris += band(0, upper, segments)
        verts.append((0, height, 0))
        tris += fan(len(verts) - 1, upper, segments, True)
    else:
        verts.append((0, height, 0))
        tris += fan(len(verts) - 1, 0, segments, True)
    return verts, tris


def mesh_sphere(radius, segments, rings):
    verts = [(0, radius, 0), (0, -radius, 0)]
    for k in range(1, rings):
        polar = math.pi * k / rings
        verts += ring(radius * math.sin(polar), radius * math.cos(polar), segments)

    def first(k):
        return 2 + (k - 1) * segments
    tris = fan(0, first(1), segments, True)
    for k in range(1, rings - 1):
        tris += band(first(k + 1), first(k), segments)
    tris += fan(1, first(rings - 1), segments, False)
    return verts, tris


def mesh_wedge(size):
    h = mul(size, 0.5)
    verts = []
    for x in (-h[0], h[0]):
        verts += [(x, -h[1], -h[2]), (x, -h[1], h[2]), (x, h[1], 0)]
    tris = [(0, 1, 2), (3, 5, 4), (0, 4, 1), (0, 3, 4), (0, 5, 3), (0, 2, 5), (1, 5, 2), (1, 4, 5)]
    return verts, tris


# The unit meshes of content/DecoContent.cpp's Meshes.
BOX = mesh_box((1, 1, 1))
BALL = mesh_sphere(0.5, 10, 6)
WEDGE = mesh_wedge((1, 1, 1))
_frustums = {}


def frustum(top, segments):
    key = (round(top * 1000), segments)
    if key not in _frustums:
        _frustums[key] = mesh_cylinder(0.5, 1, segments) if top == 1 else mesh_cone(0.5, 1, segments, top / 2)
    return _frustums[key]


def colour(c):
    return tuple(int(round(min(max(v, 0), 1) * 255)) for v in c)


class Model:
    """Parts as world-space triangles with their colours, placed as content/DecoContent.cpp's
    Model places them (the names it gives them are left out here)."""

    def __init__(self):
        self.tris = []  # ((a, b, c), rgb)
        self.parts = []  # (vertex count, colour, world bounds' low and high corners), in order

    def part(self, mesh, c, at, scale, rot):
        verts, tris = mesh
        world = [add(at, apply(rot, (v[0] * scale[0], v[1] * scale[1], v[2] * scale[2]))) for v in verts]
        self.parts.append((len(verts), c, tuple(min(p[k] for p in world) for k in range(3)),
                           tuple(max(p[k] for p in world) for k in range(3))))
        rgb = colour(c)
        for t in tris:
            self.tris.append(((world[t[0]], world[t[1]], world[t[2]]), rgb))

    def box(self, c, centre, size, e=(0, 0, 0)):
        self.part(BOX, c, centre, size, euler(e))

    def ball(self, c, centre, size):
        self.part(BALL, c, centre, size, IDENTITY)

    def wedge(self, c, centre, size, e=(0, 0, 0)):
        self.part(WEDGE, c, centre, size, euler(e))

    def cylinder(self, c, base, diameter, height, segments=12):
        self.part(frustum(1, segments), c, base, (diameter, height, diameter), IDENTITY)

    def cone(self, c, base, diameter, height, top=0, segments=12, e=(0, 0, 0)):
        self.part(frustum(top / diameter, segments), c, base, (diameter, height, diameter), euler(e))

    def rod(self, c, a, b, diameter, segments=6):
        d = sub(b, a)
        self.part(frustum(1, segments), c, a, (diameter, math.sqrt(dot(d, d)), diameter), turn_up_to(d))


# ---------------------------------------------------------------------------------------------
# The renderer.

def view_basis(yaw, pitch):
    """Right, up and forward of a camera turned yaw degrees about y and pitched down pitch."""
    rot = euler((pitch, yaw, 0))
    return apply(rot, (1, 0, 0)), apply(rot, (0, 1, 0)), apply(rot, (0, 0, 1))


def fit(models, yaw, pitch):
    """The view's scale (pixels a metre) and centre that fit all the models into FRAME: drawn with
    one fit, models keep their sizes relative to each other."""
    right, up, _ = view_basis(yaw, pitch)
    pts = [p for m in models for tri, _ in m.tris for p in tri]
    xs = [dot(p, right) for p in pts]
    ys = [dot(p, up) for p in pts]
    lo_x, hi_x, lo_y, hi_y = min(xs), max(xs), min(ys), max(ys)
    scale = (FRAME[1] - FRAME[0]) / max(hi_x - lo_x, hi_y - lo_y)
    return scale, (lo_x + hi_x) / 2, (lo_y + hi_y) / 2


def render(model, yaw=-28.0, pitch=28.0, overlay=None, view=None):
    """The model's icon as PNG bytes, fitted on its own unless a fit() is given. overlay(pic,
    to_px) may add 2D drawing on top (sparkles), to_px mapping a world point to output pixels."""
    right, up, fwd = view_basis(yaw, pitch)
    light = norm(add(add(mul(right, LIGHT_VIEW[0]), mul(up, LIGHT_VIEW[1])), mul(fwd, LIGHT_VIEW[2])))
    scale, mid_x, mid_y = view or fit([model], yaw, pitch)

    def to_px(p):
        return (SIZE / 2 + (dot(p, right) - mid_x) * scale, SIZE / 2 - (dot(p, up) - mid_y) * scale, dot(p, fwd))

    inf = float("inf")
    depth = [[inf] * W for _ in range(W)]
    shade_of = [[None] * W for _ in range(W)]
    for tri, rgb in model.tris:
        n = cross(sub(tri[1], tri[0]), sub(tri[2], tri[0]))
        if dot(n, n) < 1e-18:
            continue
        f = AMBIENT + DIFFUSE * max(dot(norm(n), light), 0)
        px = bytes(pictures.shade(rgb, f)) + b"\xff"
        fill_triangle([to_px(p) for p in tri], px, depth, shade_of)

    buf = [bytearray(W * 4) for _ in range(W)]
    sil = {}
    for y in range(W):
        row = depth[y]
        x = 0
        while x < W:
            if row[x] < inf:
                a = x
                while x < W and row[x] < inf:
                    x += 1
                sil.setdefault(y, []).append((a, x))
            else:
                x += 1
    extra = []
    if overlay:
        pic = pictures.Pic()
        overlay(pic, lambda p: to_px(p)[:2])
        extra = pic.ops
        for _, spans in extra:
            for y, a, b in spans:
                sil.setdefault(y, []).append((a, b))
    sil = pictures.union(sil)
    outline = bytes(pictures.OUTLINE) + b"\xff"
    for y, spans in pictures.dilate(sil, 2 * SS + 2).items():
        for a, b in spans:
            buf[y][a * 4:b * 4] = outline * (b - a)
    for y in range(W):
        row, out = shade_of[y], buf[y]
        for x in range(W):
            if row[x] is not None:
                out[x * 4:x * 4 + 4] = row[x]
    for c, spans in extra:
        px = bytes((c[0], c[1], c[2], 255))
        for y, a, b in spans:
            buf[y][a * 4:b * 4] = px * (b - a)
    return pictures.png(pictures.downsample(buf))


def fill_triangle(p, px, depth, shade_of):
    """Depth-tested fill over the sample centres inside the triangle (output-pixel corners)."""
    (x0, y0, z0), (x1, y1, z1), (x2, y2, z2) = [(q[0] * SS, q[1] * SS, q[2]) for q in p]
    det = (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0)
    if abs(det) < 1e-9:
        return  # seen edge on
    # The depth as a plane over the samples: z = z0 + dzdx (x - x0) + dzdy (y - y0).
    dzdx = ((z1 - z0) * (y2 - y0) - (z2 - z0) * (y1 - y0)) / det
    dzdy = ((z2 - z0) * (x1 - x0) - (z1 - z0) * (x2 - x0)) / det
    edges = ((x0, y0, x1, y1), (x1, y1, x2, y2), (x2, y2, x0, y0))
    ya = max(math.ceil(min(y0, y1, y2) - 0.5), 0)
    yb = min(math.ceil(max(y0, y1, y2) - 0.5), W)
    for y in range(ya, yb):
        cy = y + 0.5
        xs = []
        for ax, ay, bx, by in edges:
            if (ay <= cy < by) or (by <= cy < ay):
                xs.append(ax + (cy - ay) * (bx - ax) / (by - ay))
        if len(xs) < 2:
            continue
        a = min(max(math.ceil(min(xs) - 0.5), 0), W)
        b = min(max(math.ceil(max(xs) - 0.5), 0), W)
        if a >= b:
            continue
        zrow, srow = depth[y], shade_of[y]
        z = z0 + dzdx * (a + 0.5 - x0) + dzdy * (cy - y0)
        for x in range(a, b):
            if z < zrow[x]:
                zrow[x] = z
                srow[x] = px
            z += dzdx


# ---------------------------------------------------------------------------------------------
# The decorations, as content/DecoContent.cpp builds them (same names, same numbers).

CREAM = (0.98, 0.94, 0.84)
SNOW = (0.96, 0.97, 1.0)
WOOD = (0.86, 0.68, 0.50)
DARK_WOOD = (0.64, 0.48, 0.38)
SOIL = (0.58, 0.44, 0.38)
STONE = (0.80, 0.79, 0.85)
PALE_STONE = (0.91, 0.90, 0.94)
IRON = (0.42, 0.46, 0.58)
INK = (0.30, 0.28, 0.33)
PINK = (0.98, 0.72, 0.80)
BLOSSOM = (1.0, 0.85, 0.90)
CORAL = (0.95, 0.52, 0.52)
PEACH = (1.0, 0.76, 0.58)
LEMON = (1.0, 0.92, 0.55)
MINT = (0.64, 0.88, 0.76)
LEAF = (0.42, 0.70, 0.46)
SKY = (0.62, 0.80, 0.96)
WATER = (0.52, 0.76, 0.96)
LAVENDER = (0.78, 0.70, 0.94)
FLAME = (1.0, 0.60, 0.32)


def flower_bed(m):
    m.box(SOIL, (0, 0.11, 0), (1.1, 0.2, 0.6))
    m.box(WOOD, (0, 0.12, -0.31), (1.24, 0.24, 0.08))
    m.box(WOOD, (0, 0.12, 0.31), (1.24, 0.24, 0.08))
    m.box(WOOD, (-0.58, 0.12, 0), (0.08, 0.24, 0.54))
    m.box(WOOD, (0.58, 0.12, 0), (0.08, 0.24, 0.54))
    petals = [PINK, LEMON, LAVENDER, PEACH, CORAL, PINK]
    for i in range(6):
        x, z = -0.36 + 0.36 * (i % 3), (-0.11 if i < 3 else 0.13)
        top = 0.44 + 0.06 * ((i * 2) % 3)
        m.ball(LEAF, (x + 0.05, 0.25, z), (0.24, 0.14, 0.2))
        m.cylinder(LEAF, (x, 0.2, z), 0.035, top - 0.2, 6)
        m.ball(petals[i], (x, top, z), (0.2, 0.1, 0.2))
        m.ball(CREAM if i % 2 else LEMON, (x, top + 0.045, z), (0.08, 0.05, 0.08))


def lantern(m):
    m.cylinder(STONE, (0, 0, 0), 0.4, 0.1)
    m.cylinder(IRON, (0, 0.1, 0), 0.09, 1.22, 8)
    m.box(IRON, (0, 1.34, 0), (0.32, 0.04, 0.32))
    m.box(LEMON, (0, 1.52, 0), (0.24, 0.32, 0.24))
    for x in (-0.13, 0.13):
        for z in (-0.13, 0.13):
            m.box(IRON, (x, 1.52, z), (0.04, 0.32, 0.04))
    m.cone(CORAL, (0, 1.68, 0), 0.56, 0.22, 0, 4, (0, 45, 0))
    m.ball(IRON, (0, 1.92, 0), (0.08, 0.08, 0.08))


def signpost(m):
    m.ball(LEAF, (0.08, 0.07, 0.04), (0.36, 0.14, 0.3))
    m.ball(STONE, (-0.12, 0.06, -0.06), (0.18, 0.12, 0.16))
    m.cylinder(DARK_WOOD, (0, 0, 0), 0.1, 1.5, 6)
    m.cone(DARK_WOOD, (0, 1.5, 0), 0.13, 0.08, 0, 6)
    m.box(MINT, (0.2, 1.3, -0.07), (0.5, 0.16, 0.04))
    m.box(MINT, (0.45, 1.3, -0.07), (0.113, 0.113, 0.04), (0, 0, 45))
    m.box(IRON, (0.18, 1.3, -0.095), (0.28, 0.03, 0.01))
    m.box(PEACH, (-0.2, 1.04, -0.07), (0.5, 0.16, 0.04))
    m.box(PEACH, (-0.45, 1.04, -0.07), (0.113, 0.113, 0.04), (0, 0, 45))
    m.box(IRON, (-0.18, 1.04, -0.095), (0.28, 0.03, 0.01))


def bench(m):
    for z in (-0.13, 0.0, 0.13):
        m.box(WOOD, (0, 0.44, z), (1.3, 0.05, 0.12))
    for y in (0.64, 0.8):
        m.box(WOOD, (0, y, 0.23), (1.3, 0.11, 0.04), (8, 0, 0))
    for x in (-0.58, 0.58):
        m.box(IRON, (x, 0.21, -0.14), (0.06, 0.42, 0.06))
        m.box(IRON, (x, 0.21, 0.16), (0.06, 0.42, 0.06))
        m.box(IRON, (x, 0.4, 0.01), (0.06, 0.05, 0.36))
        m.box(IRON, (x, 0.68, 0.2), (0.06, 0.5, 0.05), (8, 0, 0))
        m.box(IRON, (x, 0.62, -0.02), (0.07, 0.05, 0.4))
        m.box(IRON, (x, 0.53, -0.18), (0.05, 0.17, 0.05))


def mailbox(m):
    m.cylinder(INK, (0, 0, 0), 0.5, 0.08)
    m.cylinder(CORAL, (0, 0.08, 0), 0.46, 1.0)
    m.cylinder(CORAL, (0, 1.06, 0), 0.52, 0.07)
    m.ball(CORAL, (0, 1.13, 0), (0.46, 0.26, 0.46))
    m.box(INK, (0, 0.9, -0.225), (0.22, 0.04, 0.03))
    m.box(CREAM, (0, 0.6, -0.225), (0.17, 0.22, 0.03))
    m.box(CORAL, (0, 0.67, -0.245), (0.11, 0.022, 0.01))
    m.box(CORAL, (0, 0.63, -0.245), (0.11, 0.022, 0.01))
    m.box(CORAL, (0, 0.57, -0.245), (0.022, 0.1, 0.01))


def campfire(m):
    for i in range(8):
        a = 2 * math.pi * i / 8
        m.ball(STONE if i % 2 else PALE_STONE, (0.42 * math.cos(a), 0.07, 0.42 * math.sin(a)), (0.22, 0.14, 0.2))
    m.cylinder(INK, (0, 0, 0), 0.5, 0.03)
    for i in range(4):
        a = 2 * math.pi * (i + 0.5) / 4
        m.rod(DARK_WOOD, (0.32 * math.cos(a), 0.03, 0.32 * math.sin(a)), (0.04 * math.cos(a), 0.42, 0.04 * math.sin(a)), 0.08)
    m.cone(FLAME, (0, 0.03, 0.02), 0.32, 0.66, 0, 8)
    m.cone(CORAL, (0.1, 0.03, 0.1), 0.2, 0.42, 0, 8)
    m.cone(LEMON, (-0.1, 0.03, -0.1), 0.22, 0.44, 0, 8)
    m.cone(LEMON, (0.11, 0.03, -0.08), 0.2, 0.36, 0, 8)
    m.cone(LEMON, (0, 0.03, -0.16), 0.16, 0.26, 0, 8)


def snowman(m):
    m.ball(SNOW, (0, 0.34, 0), (0.7, 0.68, 0.7))
    m.ball(SNOW, (0, 0.8, 0), (0.52, 0.5, 0.52))
    m.ball(SNOW, (0, 1.19, 0), (0.38, 0.37, 0.38))
    m.cylinder(CORAL, (0, 0.98, 0), 0.36, 0.08)
    m.box(CORAL, (0.1, 0.87, -0.245), (0.09, 0.22, 0.04), (8, 0, 12))
    m.cone(SKY, (0, 1.32, 0), 0.3, 0.24, 0.22)
    m.cone(FLAME, (0, 1.18, -0.17), 0.07, 0.18, 0, 8, (-90, 0, 0))
    for x in (-0.07, 0.07):
        m.ball(INK, (x, 1.25, -0.16), (0.05, 0.05, 0.05))
    for y in (0.86, 0.74):
        m.ball(INK, (0, y, -0.245), (0.06, 0.06, 0.05))
    m.rod(DARK_WOOD, (-0.22, 0.86, 0), (-0.58, 1.08, 0), 0.04)
    m.rod(DARK_WOOD, (0.22, 0.86, 0), (0.58, 1.08, 0), 0.04)


def cherry_tree(m):
    m.cone(DARK_WOOD, (0, 0, 0), 0.24, 1.05, 0.14, 8)
    m.rod(DARK_WOOD, (0, 0.8, 0), (0.32, 1.12, 0), 0.07)
    m.rod(DARK_WOOD, (0, 0.85, 0), (-0.3, 1.1, 0.05), 0.07)
    m.ball(PINK, (0, 1.42, 0.02), (0.9, 0.76, 0.9))
    m.ball(BLOSSOM, (-0.36, 1.26, 0.02), (0.56, 0.5, 0.56))
    m.ball(BLOSSOM, (0.38, 1.3, 0.06), (0.52, 0.46, 0.52))
    m.ball(BLOSSOM, (0.06, 1.3, -0.3), (0.5, 0.44, 0.46))
    m.ball(BLOSSOM, (0.02, 1.76, 0.06), (0.46, 0.4, 0.46))
    for x, z in ((0.38, -0.3), (-0.42, -0.18), (0.2, 0.44), (-0.28, 0.36), (0.5, 0.12)):
        m.box(PINK, (x, 0.01, z), (0.07, 0.02, 0.05), (0, x * 90, 0))


def tent(m):
    m.box(LAVENDER, (0, 0.01, -0.05), (1.4, 0.02, 1.4))
    m.wedge(SKY, (0, 0.52, 0), (1.2, 1.0, 1.3), (0, 90, 0))
    for z in (-0.28, 0.28):
        m.wedge(CREAM, (0, 0.52, z), (0.14, 1.01, 1.31), (0, 90, 0))
    m.wedge(IRON, (0, 0.33, -0.6), (0.04, 0.62, 0.52), (0, 90, 0))
    m.rod(DARK_WOOD, (0, 0.95, -0.6), (0, 1.2, -0.6), 0.04)
    m.box(LEMON, (0.07, 1.15, -0.6), (0.14, 0.08, 0.01))


def well(m):
    m.cylinder(STONE, (0, 0, 0), 1.1, 0.56)
    m.cylinder(PALE_STONE, (0, 0.56, 0), 1.2, 0.08)
    m.cylinder(WATER, (0, 0.64, 0), 0.92, 0.01)
    for x in (-0.52, 0.52):
        m.box(DARK_WOOD, (x, 1.1, 0), (0.08, 1.1, 0.08))
    m.rod(WOOD, (-0.5, 1.45, 0), (0.5, 1.45, 0), 0.06)
    m.wedge(CORAL, (0, 1.83, 0), (1.36, 0.42, 0.96))
    m.rod(CREAM, (0, 1.42, 0), (0, 1.06, 0), 0.02)
    m.cone(SKY, (0, 0.84, 0), 0.2, 0.22, 0.24)


def flower_arch(m):
    radius, spring = 0.6, 1.3
    for x in (-radius, radius):
        for z in (-0.1, 0.1):
            m.box(SNOW, (x, spring / 2, z), (0.08, spring, 0.08))
        for y in (0.3, 0.7, 1.1):
            m.box(SNOW, (x, y, 0), (0.06, 0.04, 0.22))
    for i in range(8):
        deg = 180 * (i + 0.5) / 8
        a = math.radians(deg)
        m.box(SNOW, (radius * math.cos(a), spring + radius * math.sin(a), 0), (0.08, 0.26, 0.28), (0, 0, deg))
    petals = [PINK, LEMON, LAVENDER, PINK, CORAL, LEMON, LAVENDER]
    for i in range(7):
        a = math.pi * i / 6
        at = ((radius + 0.02) * math.cos(a), spring + (radius + 0.02) * math.sin(a), -0.18)
        m.ball(LEAF, (at[0] * 0.96, at[1] + 0.04, -0.1), (0.24, 0.2, 0.26))
        m.ball(petals[i], at, (0.17, 0.17, 0.12))
    for x in (-radius, radius):
        for y in (0.5, 0.95):
            m.ball(LEAF, (x, y, -0.08), (0.18, 0.22, 0.14))
            m.ball(PEACH if y < 0.6 else PINK, (x + (-0.04 if x > 0 else 0.04), y + 0.06, -0.14), (0.13, 0.13, 0.08))


def fountain(m):
    m.cylinder(PALE_STONE, (0, 0, 0), 1.38, 0.32, 16)
    m.cylinder(STONE, (0, 0.3, 0), 1.48, 0.07, 16)
    m.cylinder(WATER, (0, 0.37, 0), 1.22, 0.02, 16)
    m.cylinder(PALE_STONE, (0, 0.37, 0), 0.2, 0.5, 8)
    m.cone(STONE, (0, 0.84, 0), 0.26, 0.18, 0.8)
    m.cylinder(WATER, (0, 1.02, 0), 0.7, 0.02)
    m.cone(SKY, (0, 1.03, 0), 0.18, 0.34, 0, 8)
    m.ball(SKY, (0, 1.4, 0), (0.16, 0.14, 0.16))
    for i in range(4):
        a = 2 * math.pi * (i + 0.5) / 4
        m.rod(SKY, (0.42 * math.cos(a), 0.38, 0.42 * math.sin(a)), (0.4 * math.cos(a), 1.02, 0.4 * math.sin(a)), 0.05)


def windmill(m):
    m.cylinder(STONE, (0, 0, 0), 1.14, 0.08, 8)
    m.cone(CREAM, (0, 0.08, 0), 1.0, 1.5, 0.7, 8, (0, 22.5, 0))
    m.cone(CORAL, (0, 1.58, 0), 0.9, 0.56, 0, 8, (0, 22.5, 0))
    m.box(DARK_WOOD, (0, 0.33, -0.45), (0.26, 0.5, 0.06), (-5, 0, 0))
    m.box(SKY, (0, 0.98, -0.38), (0.18, 0.2, 0.06), (-5, 0, 0))
    m.rod(IRON, (0, 1.46, -0.3), (0, 1.46, -0.52), 0.07)
    m.ball(IRON, (0, 1.46, -0.54), (0.14, 0.14, 0.1))
    hub = (0, 1.46, -0.52)
    for i in range(4):
        deg = 45 + 90 * i
        a = math.radians(deg)
        out, side = (math.cos(a), math.sin(a), 0), (-math.sin(a), math.cos(a), 0)
        m.box(DARK_WOOD, add(hub, mul(out, 0.38)), (0.04, 0.72, 0.03), (0, 0, deg - 90))
        m.box(SNOW, add(add(add(hub, mul(out, 0.46)), mul(side, 0.08)), (0, 0, 0.01)), (0.14, 0.5, 0.015), (0, 0, deg - 90))


def balloon(m):
    m.box(WOOD, (0, 0.16, 0), (0.42, 0.32, 0.42))
    m.box(DARK_WOOD, (0, 0.33, 0), (0.46, 0.05, 0.46))
    for x in (-0.19, 0.19):
        for z in (-0.19, 0.19):
            m.rod(DARK_WOOD, (x, 0.35, z), (x * 0.6, 0.98, z * 0.6), 0.018, 4)
    m.cylinder(IRON, (0, 0.7, 0), 0.12, 0.12, 8)
    m.cylinder(DARK_WOOD, (0, 0.96, 0), 0.3, 0.05)
    edges = [(1.0, 0.3), (1.22, 0.74), (1.46, 1.1), (1.74, 1.34), (2.04, 1.36), (2.3, 1.16), (2.5, 0.8), (2.62, 0.34)]
    stripes = [LEMON, PINK, CREAM, SKY, MINT, PINK, CREAM]
    for i in range(7):
        m.cone(stripes[i], (0, edges[i][0], 0), edges[i][1], edges[i + 1][0] - edges[i][0], edges[i + 1][1])
    m.cylinder(PINK, (0, 2.62, 0), 0.34, 0.04)


# id -> (model, yaw, pitch): the view each icon is drawn from.
DECOS = {
    1: (flower_bed, -24, 40),
    2: (lantern, -28, 24),
    3: (signpost, -20, 20),
    4: (bench, -30, 26),
    5: (mailbox, -28, 24),
    6: (campfire, -24, 36),
    7: (snowman, -26, 22),
    8: (cherry_tree, -26, 24),
    9: (tent, -32, 26),
    10: (well, -28, 26),
    11: (flower_arch, -24, 20),
    12: (fountain, -24, 34),
    13: (windmill, -24, 20),
    14: (balloon, -26, 20),
}


def draw(build, yaw, pitch, overlay=None):
    m = Model()
    build(m)
    return render(m, yaw, pitch, overlay)


def dump_parts():
    """Each model's parts in building order, for the test that holds them to content/DecoContent.cpp:
    a line "deco <id> <parts>", then per part "<vertices> <r> <g> <b> <low x y z> <high x y z>"."""
    for deco_id in sorted(DECOS):
        m = Model()
        DECOS[deco_id][0](m)
        print(f"deco {deco_id} {len(m.parts)}")
        for count, c, lo, hi in m.parts:
            print(count, " ".join(f"{v:.5f}" for v in (*c, *lo, *hi)))


def main(argv):
    ap = argparse.ArgumentParser(description="Draws the decoration icons.")
    ap.add_argument("--out", default=os.path.join(HERE, "Textures"), help="folder for Deco_<id>.png")
    ap.add_argument("--only", type=int, nargs="*", help="draw only these ids")
    ap.add_argument("--dump-parts", action="store_true", help="print the models' parts instead of drawing")
    args = ap.parse_args(argv)
    if args.dump_parts:
        dump_parts()
        return
    os.makedirs(args.out, exist_ok=True)
    for deco_id in args.only or sorted(DECOS):
        build, yaw, pitch = DECOS[deco_id]
        with open(os.path.join(args.out, f"Deco_{deco_id}.png"), "wb") as f:
            f.write(draw(build, yaw, pitch))


if __name__ == "__main__":
    main(sys.argv[1:])
