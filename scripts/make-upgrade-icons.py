#!/usr/bin/env python3
"""Draws the coin and the upgrade icons (assets/sprites/coin.png, upgrade_*.png) with the shapes and the
renderer of make-skill-icons.py, so the shop, the cards and the skill button share one look."""

import importlib.util
import math
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
found = importlib.util.spec_from_file_location("skill_icons", HERE / "make-skill-icons.py")
icons = importlib.util.module_from_spec(found)
found.loader.exec_module(icons)
circle, capsule, union, ring, polygon = icons.circle, icons.capsule, icons.union, icons.ring, icons.polygon


def difference(a, b):
    return lambda x, y: max(a(x, y), -b(x, y))


def coin():
    # A rim and a raised centre: reads as a coin at 40 pixels.
    return union(ring(64, 64, 40, 12), circle(64, 64, 22))


def damage():
    # A cannon ball with its fuse spark.
    spark = [(96, 18), (102, 32), (116, 34), (104, 42), (108, 56), (96, 46), (84, 56), (88, 42), (76, 34), (90, 32)]
    return union(circle(56, 72, 34), capsule(78, 50, 90, 38, 5), polygon(spark))


def health():
    return union(circle(46, 50, 24), circle(82, 50, 24), polygon([(24, 62), (104, 62), (64, 106)]))


def speed():
    # A full sail on its mast.
    sail = polygon([(44, 20), (44, 92), (100, 92)])
    jib = polygon([(38, 30), (38, 92), (16, 92)])
    hull = polygon([(14, 98), (114, 98), (100, 114), (28, 114)])
    return union(sail, jib, hull, capsule(41, 14, 41, 98, 3))


def fire_rate():
    return union(circle(30, 84, 14), circle(62, 64, 16), circle(96, 42, 18))


def crit():
    ticks = [capsule(64, 8, 64, 30, 5), capsule(64, 98, 64, 120, 5), capsule(8, 64, 30, 64, 5), capsule(98, 64, 120, 64, 5)]
    return union(ring(64, 64, 36, 10), circle(64, 64, 10), *ticks)


ICONS = {
    "coin": (coin(), (1.0, 0.8, 0.25)),
    "upgrade_damage": (damage(), (1.0, 0.55, 0.4)),
    "upgrade_health": (health(), (1.0, 0.42, 0.45)),
    "upgrade_speed": (speed(), (0.62, 0.93, 1.0)),
    "upgrade_fire_rate": (fire_rate(), (1.0, 0.88, 0.42)),
    "upgrade_crit": (crit(), (0.85, 0.7, 1.0)),
}


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else HERE.parent / "assets" / "sprites"
    out.mkdir(parents=True, exist_ok=True)
    for name, (sdf, fill) in ICONS.items():
        icons.png(out / f"{name}.png", icons.render(sdf, fill))
        print(out / f"{name}.png")


if __name__ == "__main__":
    main()
