#!/usr/bin/env python3
"""Draws the camp menu's building icons, content/Camp/Textures/Camp_<Building>_Lv<level>.png.

Re-run after changing a drawing below (Python 3, standard library only):

    python3 content/Camp/generate_camp_icons.py            # rewrites the committed icons
    python3 content/Camp/generate_camp_icons.py --out DIR  # writes them into DIR instead
    python3 content/Camp/generate_camp_icons.py --dump-parts  # prints the looks' parts

and commit the changed PNGs with this file; a test regenerates them into a temporary folder and
compares them byte for byte. The game builds each look from the same parts (content/CampModels.cpp;
a test compares the parts printed by --dump-parts with the scene's looks), so a look in the field
is the one its icon shows.

One icon per look of a building (content/GameScene.cpp's kBuildings): the chest and the goods
stand at levels 1, 5, 10 and 20, the ore works ("Oar") at 1, 5, 10, 20 and 30. Each is a small
low-poly model drawn by the decoration icons' renderer (content/Deco/generate_deco_icons.py:
same palette, light, outline and PNG writing). A building's looks share one view, and each is
drawn at a scale between its own fit and its largest look's, so each look stands visibly bigger
than the one before, and richer:
bands, trims and treasure for the chest, an awning, goods and at last a shop for the stand, a
mine cart, a drill tower and at last a whole works for the ore works.
"""
import argparse
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(HERE, "..", "Deco"))
import generate_deco_icons as deco  # noqa: E402
from generate_deco_icons import (BLOSSOM, CORAL, CREAM, DARK_WOOD, INK, IRON, LAVENDER, LEAF, LEMON, MINT,  # noqa: E402
                                 PALE_STONE, PEACH, PINK, SKY, SNOW, STONE, WOOD)

GOLD = (0.98, 0.80, 0.36)
ROCK = (0.68, 0.66, 0.75)  # darker than the decorations' stone: the menu's rows are pale
YAW, PITCH = -30, 26


def sparkles(points):
    """An overlay of four-pointed sparkles at world points: (point, radius in pixels)."""
    def draw(pic, to_px):
        for p, r in points:
            x, y = to_px(p)
            pic.sparkle(x, y, r, (255, 244, 170))
            pic.sparkle(x, y, r * 0.45, (255, 255, 255))
    return draw


# ---------------------------------------------------------------------------------------------
# The chest: a wooden box with a rounded lid that gains bands, a lock, gold and treasure.

def chest_body(m, w, h, d, body, lid=None):
    """A chest standing on the ground: the box, and a half-round lid along x sunk into its top."""
    m.box(body, (0, h / 2, 0), (w, h, d))
    m.rod(lid or body, (-w / 2, h, 0), (w / 2, h, 0), d, 12)


def chest_bands(m, w, h, d, c, xs):
    for x in xs:
        m.box(c, (x, h / 2, 0), (0.07, h + 0.02, d + 0.03))
        m.rod(c, (x - 0.035, h, 0), (x + 0.035, h, 0), d + 0.03, 12)


def chest_1(m):
    chest_body(m, 0.62, 0.36, 0.45, WOOD)
    m.box(DARK_WOOD, (0, 0.26, -0.235), (0.1, 0.12, 0.03))


def chest_5(m):
    w, h, d = 0.82, 0.44, 0.56
    chest_body(m, w, h, d, WOOD)
    chest_bands(m, w, h, d, IRON, (-0.3, 0.3))
    m.box(LEMON, (0, 0.33, -0.295), (0.13, 0.15, 0.04))
    m.box(INK, (0, 0.31, -0.32), (0.03, 0.06, 0.01))


def chest_10(m):
    w, h, d = 1.05, 0.52, 0.68
    m.box(LAVENDER, (0, 0.01, -0.05), (1.5, 0.02, 1.1))
    chest_body(m, w, h, d, WOOD, CORAL)
    chest_bands(m, w, h, d, GOLD, (-0.42, 0, 0.42))
    m.box(GOLD, (0, 0.4, -0.36), (0.16, 0.18, 0.04))
    m.box(INK, (0, 0.38, -0.385), (0.03, 0.07, 0.01))
    for i, (x, z) in enumerate(((-0.62, -0.36), (0.62, -0.3), (0.5, -0.5))):
        for k in range(3 - i % 2):
            m.cylinder(GOLD, (x, 0.02 + 0.045 * k, z), 0.15, 0.04)


def chest_20(m):
    w, h, d = 1.2, 0.6, 0.78
    m.box(LAVENDER, (0, 0.01, -0.05), (1.8, 0.02, 1.3))
    chest_body(m, w, h, d, PINK, LAVENDER)
    chest_bands(m, w, h, d, GOLD, (-0.52, -0.17, 0.17, 0.52))
    m.box(GOLD, (0, 0.08, 0), (w + 0.04, 0.08, d + 0.04))
    m.box(GOLD, (0, 0.46, -0.41), (0.2, 0.22, 0.05))
    m.ball(SKY, (0, 0.47, -0.44), (0.1, 0.1, 0.06))
    # Treasure spilling round the foot: heaps of coins and standing gems.
    for x, z, s in ((-0.78, -0.42, 0.34), (0.76, -0.38, 0.3), (0.3, -0.66, 0.24)):
        m.ball(GOLD, (x, 0.02, z), (s, s * 0.5, s))
    for x, z, c in ((-0.6, -0.62, SKY), (0.9, -0.12, PINK), (-0.92, -0.1, MINT), (0.56, -0.7, LAVENDER)):
        m.cone(c, (x, 0.02, z), 0.12, 0.24, 0, 4, (0, 45, 0))


CHEST = {1: chest_1, 5: chest_5, 10: chest_10, 20: chest_20}
CHEST_SPARKLES = {20: [((-0.78, 0.2, -0.42), 7), ((0.6, 0.9, -0.3), 8), ((-0.2, 1.05, -0.4), 5)]}


# ---------------------------------------------------------------------------------------------
# The goods stand: a table, then a stall with an awning, a striped stall with a sign, a shop.

def fruit_row(m, x0, x1, y, z, colours, size=0.13):
    n = len(colours)
    for i, c in enumerate(colours):
        x = x0 + (x1 - x0) * (i + 0.5) / n
        m.ball(c, (x, y + size * 0.4, z), (size, size * 0.9, size))


def crate(m, at, s, c=WOOD, fruit=None):
    x, y, z = at
    m.box(c, (x, y + s / 2, z), (s, s, s))
    m.box(DARK_WOOD, (x, y + s * 0.62, z - s / 2 - 0.005), (s * 1.02, s * 0.1, 0.01))
    if fruit:
        fruit_row(m, x - s * 0.4, x + s * 0.4, y + s, z, fruit, s * 0.3)


def goods_1(m):
    m.box(WOOD, (0, 0.52, 0), (0.9, 0.06, 0.5))
    for x in (-0.4, 0.4):
        for z in (-0.2, 0.2):
            m.box(DARK_WOOD, (x, 0.25, z), (0.05, 0.5, 0.05))
    crate(m, (0.15, 0.55, 0.02), 0.24, WOOD, [CORAL, LEMON, CORAL])
    fruit_row(m, -0.4, -0.05, 0.55, -0.08, [LEMON, CORAL])


def stall(m, w, d, h, counter, awning_colours, tilt=12):
    """A counter with posts at its corners and an awning over it, sloping down to the front."""
    m.box(WOOD, (0, 0.3, 0), (w, 0.6, d))
    m.box(counter, (0, 0.3, -d / 2 - 0.01), (w - 0.08, 0.5, 0.02))
    m.box(WOOD, (0, 0.62, 0), (w + 0.06, 0.05, d + 0.06))
    for x in (-w / 2, w / 2):
        for z in (-d / 2, d / 2):
            m.rod(DARK_WOOD, (x, 0.6, z), (x, h - (0.12 if z < 0 else 0), z), 0.05)
    n = len(awning_colours)
    for i, c in enumerate(awning_colours):
        x = -w / 2 - 0.05 + (w + 0.1) * (i + 0.5) / n
        m.box(c, (x, h - 0.06, -0.02), ((w + 0.1) / n, 0.04, d + 0.25), (-tilt, 0, 0))


def goods_5(m):
    stall(m, 1.0, 0.5, 1.3, CREAM, [CORAL])
    fruit_row(m, -0.45, 0.0, 0.645, -0.08, [CORAL, LEMON, CORAL])
    crate(m, (0.22, 0.645, 0.02), 0.22, WOOD, [LEMON, MINT])


def jar(m, at, c):
    x, y, z = at
    m.cylinder(c, (x, y, z), 0.12, 0.16, 8)
    m.cylinder(CREAM, (x, y + 0.16, z), 0.13, 0.03, 8)


def goods_10(m):
    w = 1.2
    stall(m, w, 0.55, 1.45, MINT, [CORAL, CREAM, CORAL, CREAM, CORAL])
    m.box(CREAM, (0, 1.62, 0.05), (0.6, 0.22, 0.04))
    m.box(CORAL, (0, 1.62, 0.07), (0.66, 0.28, 0.02))
    for x in (-0.25, 0.25):
        m.rod(DARK_WOOD, (x, 1.4, 0.05), (x, 1.52, 0.05), 0.03)
    fruit_row(m, -0.55, -0.15, 0.645, -0.1, [CORAL, LEMON, CORAL, LEMON])
    for x, c in ((0.02, SKY), (0.2, PINK), (0.38, MINT)):
        jar(m, (x, 0.645, 0.05), c)
    crate(m, (0.78, 0, -0.2), 0.3, WOOD, [PEACH, CORAL, PEACH])


def goods_20(m):
    # A shop: walls, a roof, a window with a striped awning over its counter.
    m.box(CREAM, (0, 0.55, 0.15), (1.4, 1.1, 0.9))
    m.wedge(CORAL, (0, 1.36, 0.15), (1.56, 0.54, 1.08))
    m.box(SKY, (0.28, 0.62, -0.3), (0.62, 0.42, 0.02))
    m.box(DARK_WOOD, (-0.38, 0.4, -0.3), (0.32, 0.8, 0.03))
    m.ball(GOLD, (-0.28, 0.4, -0.32), (0.04, 0.04, 0.03))
    m.box(WOOD, (0.28, 0.36, -0.38), (0.74, 0.06, 0.18))
    for i, c in enumerate((CORAL, CREAM, CORAL, CREAM, CORAL)):
        m.box(c, (0.28 - 0.34 + 0.136 * (i + 0.5), 0.95, -0.4), (0.136, 0.04, 0.3), (-18, 0, 0))
    fruit_row(m, 0.0, 0.56, 0.39, -0.38, [CORAL, LEMON, CORAL, LEMON])
    m.box(LEMON, (0, 1.22, -0.32), (0.62, 0.2, 0.04))
    m.box(CORAL, (0, 1.22, -0.345), (0.4, 0.05, 0.01))
    crate(m, (-0.8, 0, -0.45), 0.3, WOOD, [PEACH, CORAL, PEACH])
    crate(m, (0.82, 0, -0.45), 0.26, WOOD, [LEMON, MINT])
    m.cone(PEACH, (-0.45, 0, -0.7), 0.2, 0.16, 0.26, 8)
    for x, c in ((-0.5, PINK), (-0.4, LEMON), (-0.45, BLOSSOM)):
        m.ball(LEAF, (x, 0.2, -0.7), (0.12, 0.1, 0.12))
        m.ball(c, (x, 0.27, -0.72), (0.09, 0.08, 0.09))
    m.rod(IRON, (0.72, 1.05, -0.3), (0.72, 1.05, -0.48), 0.03)
    m.box(LEMON, (0.72, 0.92, -0.48), (0.1, 0.14, 0.1))
    m.cone(IRON, (0.72, 0.99, -0.48), 0.16, 0.06, 0, 4, (0, 45, 0))


GOODS = {1: goods_1, 5: goods_5, 10: goods_10, 20: goods_20}


# ---------------------------------------------------------------------------------------------
# The ore works: a rock pile, a mine with a cart, a drill tower, at last a whole works.

def rocks(m, spots):
    for (x, z, s), c in zip(spots, [ROCK, STONE, ROCK, STONE, ROCK, STONE, ROCK]):
        m.ball(c, (x, s * 0.3, z), (s, s * 0.8, s * 0.9))


def crystal(m, at, c, h, tilt=0):
    x, y, z = at
    m.cone(c, (x, y, z), h * 0.45, h, 0, 5, (0, 0, tilt))


def pickaxe(m, at):
    """Leaning on something to its left: a handle and a head of two points drooping outwards."""
    x, y, z = at
    top = (x - 0.24, y + 0.6, z)
    m.rod(WOOD, (x, y, z), top, 0.05)
    m.cone(IRON, top, 0.08, 0.24, 0, 4, (0, 0, 70))
    m.cone(IRON, top, 0.08, 0.24, 0, 4, (0, 0, -110))
    m.ball(IRON, top, (0.08, 0.08, 0.08))


def rails(m, z0, z1, x=0.0):
    for dx in (-0.16, 0.16):
        m.box(IRON, (x + dx, 0.03, (z0 + z1) / 2), (0.035, 0.035, abs(z1 - z0)))
    n = int(abs(z1 - z0) / 0.22)
    for i in range(n):
        m.box(DARK_WOOD, (x, 0.012, z0 + (z1 - z0) * (i + 0.5) / n), (0.46, 0.025, 0.08))


def cart(m, at, load):
    x, y, z = at
    m.cone(IRON, (x, y + 0.08, z), 0.34, 0.26, 0.44, 4, (0, 45, 0))
    for dx in (-0.14, 0.14):
        for dz in (-0.12, 0.12):
            m.rod(INK, (x + dx - 0.02, y + 0.06, z + dz), (x + dx + 0.02, y + 0.06, z + dz), 0.1, 8)
    for i, c in enumerate(load):
        m.ball(c, (x - 0.08 + 0.16 * (i % 2), y + 0.34 + 0.04 * (i // 2), z - 0.06 + 0.12 * (i // 2)), (0.15, 0.12, 0.15))


def mine_mouth(m, w, h):
    """A rock mound with a timbered opening, facing the camera."""
    m.ball(ROCK, (0, 0.1, 0.35), (w * 1.5, h * 2.0, 1.1))
    m.ball(STONE, (-w * 0.55, 0.05, 0.2), (w * 0.7, h * 1.2, 0.8))
    m.box(INK, (0, h / 2, -0.16), (w * 0.6, h, 0.04))
    for x in (-w * 0.33, w * 0.33):
        m.box(WOOD, (x, h / 2, -0.2), (0.08, h, 0.08))
    m.box(WOOD, (0, h + 0.04, -0.2), (w * 0.8, 0.09, 0.1))


def derrick(m, at, h, w, wheel=None):
    """A timber drill tower: four legs leaning in to a platform, a bit hanging in the middle."""
    x, y, z = at
    top = w * 0.35
    for dx in (-1, 1):
        for dz in (-1, 1):
            m.rod(WOOD, (x + dx * w / 2, y, z + dz * w / 2), (x + dx * top / 2, y + h, z + dz * top / 2), 0.05)
    for f in (0.35, 0.7):
        s = w + (top - w) * f
        m.box(DARK_WOOD, (x, y + h * f, z - s / 2), (s, 0.04, 0.04))
        m.box(DARK_WOOD, (x - s / 2, y + h * f, z), (0.04, 0.04, s))
        m.box(DARK_WOOD, (x + s / 2, y + h * f, z), (0.04, 0.04, s))
    m.box(DARK_WOOD, (x, y + h, z), (top + 0.12, 0.05, top + 0.12))
    m.rod(CREAM, (x, y + h, z), (x, y + 0.28, z), 0.02)
    m.cone(IRON, (x, y + 0.3, z), 0.12, 0.22, 0, 6, (180, 0, 0))
    if wheel:
        m.rod(wheel, (x, y + h + 0.16, z - 0.05), (x, y + h + 0.16, z + 0.05), 0.36, 12)
        m.rod(IRON, (x, y + h + 0.16, z - 0.09), (x, y + h + 0.16, z + 0.09), 0.07, 8)


def oar_1(m):
    rocks(m, [(0, 0.05, 0.62), (-0.36, 0.2, 0.44), (0.34, 0.16, 0.42), (-0.1, -0.28, 0.34)])
    crystal(m, (0.18, 0.02, -0.3), SKY, 0.36, -12)
    crystal(m, (0.3, 0.02, -0.22), LAVENDER, 0.24, 18)
    pickaxe(m, (0.56, 0, -0.12))


def oar_5(m):
    mine_mouth(m, 0.9, 0.6)
    rails(m, -0.2, -0.9)
    cart(m, (0, 0.05, -0.72), [STONE, PALE_STONE, STONE])
    pickaxe(m, (0.62, 0, -0.5))


def oar_10(m):
    mine_mouth(m, 1.0, 0.66)
    rails(m, -0.2, -1.0)
    cart(m, (0, 0.05, -0.78), [STONE, SKY, STONE, PALE_STONE])
    derrick(m, (0.95, 0, 0.05), 1.2, 0.6)
    crystal(m, (-0.62, 0.02, -0.55), SKY, 0.22, 10)


def oar_20(m):
    mine_mouth(m, 1.05, 0.7)
    rails(m, -0.2, -1.1)
    cart(m, (0, 0.05, -0.8), [SKY, LAVENDER, SKY, MINT])
    derrick(m, (1.05, 0, 0.1), 1.7, 0.75, CORAL)
    for x, z, c, h, t in ((-0.75, -0.55, SKY, 0.3, 8), (-0.62, -0.7, LAVENDER, 0.22, -14), (-0.88, -0.72, MINT, 0.2, 16)):
        crystal(m, (x, 0.02, z), c, h, t)
    m.rod(IRON, (-0.5, 0, -0.25), (-0.5, 0.9, -0.25), 0.04)
    m.box(LEMON, (-0.5, 0.82, -0.32), (0.1, 0.13, 0.1))


def oar_30(m):
    mine_mouth(m, 1.1, 0.74)
    rails(m, -0.2, -1.2)
    rails(m, -0.55, -1.2, 0.95)
    cart(m, (0, 0.05, -0.75), [SKY, LAVENDER, SKY, MINT])
    cart(m, (0.95, 0.05, -0.95), [PINK, SKY, LAVENDER])
    # An iron tower with a big wheel, and a shed with a chimney letting out puffs.
    derrick(m, (1.0, 0, 0.15), 2.2, 0.85, CORAL)
    m.box(PEACH, (-1.0, 0.38, 0.2), (0.7, 0.76, 0.6))
    m.wedge(IRON, (-1.0, 0.92, 0.2), (0.82, 0.32, 0.72))
    m.box(LEMON, (-1.0, 0.42, -0.11), (0.24, 0.2, 0.02))
    m.cylinder(STONE, (-0.82, 0.8, 0.32), 0.14, 0.55, 8)
    for i, (dx, s) in enumerate(((0.0, 0.2), (0.1, 0.26), (0.24, 0.32))):
        m.ball(SNOW, (-0.82 + dx, 1.45 + 0.2 * i, 0.32), (s, s * 0.85, s))
    for x, z, c, h, t in ((-0.5, -0.7, SKY, 0.42, 6), (-0.66, -0.78, LAVENDER, 0.3, -16), (-0.34, -0.86, MINT, 0.28, 18),
                          (-0.52, -0.95, PINK, 0.22, -6)):
        crystal(m, (x, 0.02, z), c, h, t)


OAR = {1: oar_1, 5: oar_5, 10: oar_10, 20: oar_20, 30: oar_30}
OAR_SPARKLES = {20: [((-0.75, 0.45, -0.55), 6)],
                30: [((-0.5, 0.6, -0.7), 8), ((-0.3, 0.35, -0.9), 5), ((0.95, 0.75, -0.95), 6)]}

BUILDINGS = [("Chest", CHEST, CHEST_SPARKLES), ("Goods", GOODS, {}), ("Oar", OAR, OAR_SPARKLES)]


def dump_parts():
    """Each look's parts in building order, for the test that holds them to content/CampModels.cpp:
    a line "camp <building> <level> <parts>", then per part as generate_deco_icons.py prints them."""
    for name, looks, _ in BUILDINGS:
        for level, build in looks.items():
            m = deco.Model()
            build(m)
            print(f"camp {name} {level} {len(m.parts)}")
            for count, c, lo, hi in m.parts:
                print(count, " ".join(f"{v:.5f}" for v in (*c, *lo, *hi)))


def main(argv):
    ap = argparse.ArgumentParser(description="Draws the camp buildings' icons.")
    ap.add_argument("--out", default=os.path.join(HERE, "Textures"), help="folder for Camp_<Building>_Lv<level>.png")
    ap.add_argument("--dump-parts", action="store_true", help="print the looks' parts instead of drawing")
    args = ap.parse_args(argv)
    if args.dump_parts:
        dump_parts()
        return
    os.makedirs(args.out, exist_ok=True)
    for name, looks, extras in BUILDINGS:
        models = {}
        for level, build in looks.items():
            models[level] = deco.Model()
            build(models[level])
        common = deco.fit(models.values(), YAW, PITCH)[0]
        for level, model in models.items():
            # Halfway between the largest look's scale and the look's own, on a log scale: a first
            # look still fills a good part of its icon, and each next one stands bigger.
            own, mid_x, mid_y = deco.fit([model], YAW, PITCH)
            view = (math.sqrt(common * own), mid_x, mid_y)
            over = sparkles(extras[level]) if level in extras else None
            with open(os.path.join(args.out, f"Camp_{name}_Lv{level}.png"), "wb") as f:
                f.write(deco.render(model, YAW, PITCH, over, view))


if __name__ == "__main__":
    main(sys.argv[1:])
