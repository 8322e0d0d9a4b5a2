#!/usr/bin/env python3
"""Writes the thirty levels after the tutorials, and the enemy kinds' per-level data, from the compact
layouts below.

    scripts/make-levels.py            # writes assets/ (scenes, routes, enemy data, build list)
    build/korvessa-navbake            # then bake the navigation of every scene
    build/korvessa-check              # and check them

Each level is one entry of LEVELS: its name (shown on its start menu), the sea's size, where the player
starts, the islands and rocks, the skill spawners and the enemies with their routes. Levels 1-12 keep the
islands and rocks of their committed scene files ("keep"), the others list their own. The scene files
are committed; run this again after changing a layout and commit what it writes.
"""

import json
import math
import os
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
ASSETS = os.path.join(ROOT, "assets")

# --- enemy kinds --------------------------------------------------------------------------------------

TEMPLATES = {
    "ship": "templates/EnemyShip.template.json",
    "light": "templates/EnemyLightBoat.template.json",
    "heavy": "templates/EnemyHeavyShip.template.json",
    "flag": "templates/EnemyFlagship.template.json",
}

# The ordinary enemy ship by its level: hit points, damage per ball, shots per second per cannon, range,
# degrees per second of turning in combat, critical chance in percent.
SHIP = [
    (30, 4.0, 0.6, 7.5, 25, 0),
    (50, 5.0, 0.7, 8.0, 27, 0),
    (70, 6.0, 0.8, 8.5, 30, 5),
    (95, 7.5, 0.9, 9.0, 32, 5),
    (120, 9.0, 1.0, 9.5, 35, 10),
    (150, 10.5, 1.1, 9.5, 38, 10),
    (185, 12.0, 1.2, 9.5, 40, 15),
    (220, 13.5, 1.25, 9.5, 42, 15),
    (260, 15.0, 1.3, 9.5, 44, 15),
    (300, 16.5, 1.35, 9.5, 46, 15),
    (350, 18.0, 1.4, 9.5, 48, 15),
    (410, 20.0, 1.45, 9.5, 50, 20),
    (480, 22.0, 1.5, 9.5, 52, 20),
    (560, 24.0, 1.55, 9.5, 54, 20),
]

# Each other kind is the ship of the same level scaled: (hit points, damage, fire rate) factors, its own
# range, firing arc and turning. The heavy ship carries two cannons a side and the flagship four, so their
# damage per ball is lower than their weight of fire.
KINDS = {
    "light": dict(prefix="LightBoat", levels=14, hp=0.5, damage=0.6, fireRate=1.5, range=lambda l: 6.0 + 0.08 * l,
                  angle=lambda l: 55, turn=lambda l: 80),
    "heavy": dict(prefix="HeavyShip", levels=14, hp=2.6, damage=0.8, fireRate=0.6, range=lambda l: 13.0, angle=lambda l: 30 + 3 * l,
                  turn=lambda l: 12 + l),
    "flag": dict(prefix="Flagship", levels=3, base=[5, 9, 12], hp=2.5, damage=0.3, fireRate=0.75,
                 range=lambda l: 12.0, angle=lambda l: 40 + 10 * l, turn=lambda l: 18 + 2 * l),
}


def write_json(rel, data, compact=False):
    path = os.path.join(ASSETS, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        if compact:
            f.write(json.dumps(data) + "\n")
        else:
            f.write(json.dumps(data, indent=1) + "\n")


def combat(level, damage, fire_rate, rng, angle, turn, crit):
    return {"type": "ShipCombatData", "fields": {
        "level": level, "damage": round(damage, 2), "fireRate": round(fire_rate, 3), "range": round(rng, 2),
        "angle": angle, "rotationSpeed": turn, "critMultiplier": 1.5, "critChance": crit}}


def write_enemy_data():
    combats, healths = [], []
    for i, (hp, dmg, fr, rng, turn, crit) in enumerate(SHIP, start=1):
        c, h = f"data/progression/enemy/EnemyCombatLevel{i}.asset.json", f"data/progression/enemy/EnemyHealthLevel{i}.asset.json"
        write_json(c, combat(i, dmg, fr, rng, 40 + max(0, i - 7) * 3, turn, crit))
        write_json(h, {"type": "DamageableData", "fields": {"maxHealth": hp}}, compact=True)
        combats.append(c)
        healths.append(h)
    write_json("data/progression/EnemyLevelData.asset.json",
               {"type": "LevelData", "fields": {"combatDataLevels": combats, "damageableDataLevels": healths}})
    for kind in KINDS.values():
        combats, healths = [], []
        for level in range(1, kind["levels"] + 1):
            base = kind.get("base", list(range(1, len(SHIP) + 1)))[level - 1]
            hp, dmg, fr, _, _, crit = SHIP[base - 1]
            p = kind["prefix"]
            c, h = f"data/progression/enemy/{p}CombatLevel{level}.asset.json", f"data/progression/enemy/{p}HealthLevel{level}.asset.json"
            write_json(c, combat(level, dmg * kind["damage"], fr * kind["fireRate"], kind["range"](level), kind["angle"](level),
                                 kind["turn"](level), crit))
            write_json(h, {"type": "DamageableData", "fields": {"maxHealth": int(round(hp * kind["hp"] / 5.0) * 5)}},
                       compact=True)
            combats.append(c)
            healths.append(h)
        write_json(f"data/progression/{kind['prefix']}LevelData.asset.json",
                   {"type": "LevelData", "fields": {"combatDataLevels": combats, "damageableDataLevels": healths}})


# --- layout helpers -----------------------------------------------------------------------------------

def I(x, z, s=1.0, turn=None):
    """An island; its shore is 5.2 x s from its centre."""
    return ("island", x, z, s, turn)


def R(x, z, s=1.4, turn=None):
    """A rock of radius s."""
    return ("rock", x, z, s, turn)


def wall(x0, z0, x1, z1, step=4.5, s=1.6):
    """Rocks in a line, close enough that no ship slips between them."""
    n = max(1, int(round(math.hypot(x1 - x0, z1 - z0) / step)))
    return [R(x0 + (x1 - x0) * k / n, z0 + (z1 - z0) * k / n, s) for k in range(n + 1)]


def ring(cx, cz, r, n, s=1.5, gap=None):
    """Rocks on a circle; `gap` leaves out the ones within 25 degrees of that heading (0 = +z)."""
    out = []
    for k in range(n):
        a = 360.0 * k / n
        if gap is not None and abs((a - gap + 180) % 360 - 180) < 25:
            continue
        out.append(R(cx + r * math.sin(math.radians(a)), cz + r * math.cos(math.radians(a)), s))
    return out


def loop(cx, cz, rx, rz, n=4, phase=0.0):
    """Route points round an ellipse, starting at `phase` degrees (0 = +z) and going clockwise."""
    return [(round(cx + rx * math.sin(math.radians(phase + 360.0 * k / n)), 1),
             round(cz + rz * math.cos(math.radians(phase + 360.0 * k / n)), 1)) for k in range(n)]


P = "P"  # a route point beside the player's start: the ship comes looking for the player there


def E(kind, level, route, at=None):
    """An enemy of a kind at a level, on a route of (x, z) points, starting at `at` (the route's first
    point when left out). A point P takes the ship past the player's start, close abeam, coming from the
    point before it (from the one after it, when P comes first)."""
    return dict(kind=kind, level=level, route=[p if p == P else tuple(p) for p in route],
                at=tuple(at) if at else tuple(route[0]))


def beside_player(player, toward, side=6.5, past=6.0):
    """A point that takes a ship coming from `toward` past the player's start on its right, `side` units
    off: it meets the player nearly abeam, where its cannons bear at once."""
    dx, dz = player[0] - toward[0], player[1] - toward[1]
    d = math.hypot(dx, dz) or 1.0
    dx, dz = dx / d, dz / d
    return (round(player[0] + dz * side + dx * past, 1), round(player[1] - dx * side + dz * past, 1))


def resolve(route, player, at):
    out = []
    for k, p in enumerate(route):
        if p == P:
            ref = out[-1] if out else next((q for q in route[k + 1:] if q != P), at)
            p = beside_player(player, ref)
        out.append(p)
    return out


# --- the levels ---------------------------------------------------------------------------------------
# Every level from the first sends at least one enemy past the player's start early (a player who does
# nothing is found within seconds); later levels send several and ships that outrange the player.

LEVELS = {
    1: dict(name="The Shallows", sea=(150, 150), player=(0, -40), obstacles="keep", reward=60,
            skills=[(0, -28), (-10, 8), (15, 26)],
            enemies=[E("ship", 2, [(0, -12), (-12, -26), (12, -26)]),
                     E("ship", 2, [(-28, -34), (-20, -12), (-34, -16)]),
                     E("ship", 2, [(39, 35), (30, 44), (21, 35), (30, 26)], at=(30, 35)),
                     E("ship", 2, [(-18, 28.8), (-28.8, 32), (-32, 21.2), (-21.2, 18)], at=(-25, 25)),
                     E("ship", 3, [(-22, 38), (-30, 46), (-38, 38), (-30, 30)], at=(-30, 40))]),
    2: dict(name="Three Sisters", sea=(150, 150), player=(0, -45), obstacles="keep", reward=80,
            skills=[(0, -34), (-16, -2), (12, 32)],
            enemies=[E("ship", 2, [(0, -15), (-10, -42), (10, -42)]),
                     E("ship", 1, [(28, -38), (25, -12), (36, -20)]),
                     E("ship", 2, loop(-30, 12, 9, 9, 4)),
                     E("ship", 2, loop(26, 24, 8, 8, 4, 45)),
                     E("ship", 2, loop(10, 52, 10, 7, 4)),
                     E("ship", 3, loop(-30, 50, 8, 8, 4))]),
    3: dict(name="Gull Rock", sea=(150, 150), player=(0, -55), obstacles="keep", reward=100,
            skills=[(0, -44), (-18, 14), (20, 22), (0, 44)],
            enemies=[E("ship", 3, [(0, -28), (-12, -52), (12, -52)]),
                     E("ship", 2, loop(-38, 0, 9, 10, 4)),
                     E("ship", 2, loop(38, 10, 9, 10, 4)),
                     E("ship", 2, loop(-20, 38, 8, 8, 4)),
                     E("ship", 3, loop(22, 42, 8, 8, 4)),
                     E("ship", 3, loop(-45, 58, 8, 6, 4)),
                     E("ship", 3, loop(0, 62, 10, 5, 4))]),
    4: dict(name="The Gate", sea=(130, 140), player=(0, -50), obstacles="keep", reward=120,
            skills=[(0, -38), (-38, 25), (36, 25)],
            enemies=[E("ship", 3, [(0, -14), (-14, -40), (14, -40)]),
                     E("light", 3, [(0, 2), (14, -44), (-14, -44)]),
                     E("ship", 3, loop(-38, -10, 8, 10, 4)),
                     E("ship", 3, loop(38, 0, 8, 10, 4)),
                     E("ship", 3, loop(-25, 40, 9, 8, 4)),
                     E("ship", 3, loop(25, 45, 9, 8, 4)),
                     E("ship", 4, loop(-5, 58, 10, 5, 4))]),
    5: dict(name="Scattered Reef", sea=(140, 140), player=(-10, -52), obstacles="keep", reward=140,
            skills=[(-10, -38), (30, 5), (-30, 35)],
            enemies=[E("ship", 3, [(-10, -26), (4, -52), (-24, -52)]),
                     E("light", 2, [(25, -15), (-2, -48), (-20, -40)]),
                     E("ship", 4, loop(-35, 10, 8, 9, 4)),
                     E("ship", 4, loop(15, 20, 8, 8, 4)),
                     E("ship", 4, loop(-15, 45, 9, 7, 4)),
                     E("light", 2, loop(35, 45, 10, 8, 4)),
                     E("ship", 4, loop(40, -20, 7, 9, 4))]),
    6: dict(name="The Breakwater", sea=(140, 150), player=(20, -55), obstacles="keep", reward=160,
            skills=[(20, -40), (-20, 20), (25, 22)],
            enemies=[E("light", 3, [(0, -10), (30, -50), (10, -58), (0, -10)], at=(0, -6)),
                     E("ship", 4, [(35, -28), (8, -48), (40, -58)]),
                     E("ship", 4, loop(-30, -30, 10, 9, 4)),
                     E("ship", 4, loop(-25, 40, 9, 8, 4)),
                     E("ship", 5, loop(25, 42, 9, 8, 4)),
                     E("light", 3, loop(0, 58, 14, 6, 4)),
                     E("ship", 4, loop(0, 20, 12, 6, 4))]),
    7: dict(name="Five Isles", sea=(140, 150), player=(0, -58), obstacles="keep", reward=180,
            skills=[(0, -45), (-15, 0), (15, 30)],
            enemies=[E("ship", 4, [(0, -32), (-14, -56), (14, -56)]),
                     E("light", 3, [(-48, 5), (-10, -50), (10, -62), (-48, 5)]),
                     E("ship", 5, loop(48, 15, 8, 10, 4)),
                     E("ship", 5, loop(0, 30, 9, 6, 4)),
                     E("ship", 5, loop(-5, 55, 10, 6, 4)),
                     E("light", 3, loop(50, 55, 8, 8, 4)),
                     E("ship", 5, loop(-50, 58, 8, 7, 4))]),
    8: dict(name="Lone Island", sea=(150, 150), player=(0, -55), obstacles="keep", reward=200,
            skills=[(0, -40), (-45, -5), (45, 0)],
            enemies=[E("heavy", 1, [(0, -22), (-12, -40), (12, -40)]),
                     E("ship", 5, loop(-30, 26, 9, 8, 4)),
                     E("light", 4, [(-38, 30), (-12, -56), (12, -56), (38, 30)]),
                     E("ship", 5, loop(30, 30, 9, 8, 4)),
                     E("light", 4, loop(0, 40, 16, 10, 4)),
                     E("ship", 5, loop(40, -30, 10, 10, 4)),
                     E("ship", 5, loop(-40, -30, 10, 10, 4))]),
    9: dict(name="The Maze", sea=(130, 150), player=(0, -58), obstacles="keep", reward=220,
            skills=[(10, -45), (-10, 9), (10, 35)],
            enemies=[E("ship", 5, [(0, -45), (-8, -58), (8, -58)]),
                     E("light", 4, [(0, -18), (12, -52), (-12, -52)]),
                     E("ship", 5, [(25, -18), (0, -18), (-25, -18)]),
                     E("heavy", 2, [(0, 9), (-30, 9), (0, 9), (30, 9)]),
                     E("ship", 6, [(0, 35), (-25, 35), (25, 35)]),
                     E("ship", 6, [(20, 62), (-20, 62)]),
                     E("light", 4, [(-20, 62), (20, 62)])]),
    10: dict(name="The Flagship's Ring", sea=(150, 150), player=(0, -60), obstacles="keep", reward=240,
             skills=[(-12, -45), (12, -45), (0, 8)],
             enemies=[E("flag", 1, loop(0, 8, 11, 11, 6)),
                      E("light", 5, [(0, -32), (-14, -58), (14, -58)]),
                      E("ship", 6, [(-32, -40), (-14, -56), (-50, -50)]),
                      E("ship", 6, [(50, -20), (14, -56), (50, -50)]),
                      E("heavy", 4, [(-28, -36), (-45, 40), (-45, 55), (-28, -36)]),
                      E("ship", 6, loop(45, 52, 8, 8, 4))]),
    11: dict(name="The Strait", sea=(80, 180), player=(0, -80), obstacles="keep", reward=260,
             skills=[(0, -66), (0, -15), (0, 45)],
             enemies=[E("light", 5, [(0, -50), (-12, -78), (12, -78)]),
                      E("ship", 6, [(15, -52), (-6, -66), (15, -60)]),
                      E("heavy", 3, [(-10, -2), (10, -40), (-10, -2)]),
                      E("ship", 6, loop(10, 10, 10, 8, 4)),
                      E("ship", 6, loop(-5, 35, 12, 8, 4)),
                      E("light", 5, [(15, 55), (-5, 60), (0, 75)]),
                      E("ship", 7, [(-10, 72), (10, 80)]),
                      E("ship", 7, [(5, 30), (-15, 20)])]),
    12: dict(name="Crown Isles", sea=(150, 150), player=(0, -62), obstacles="keep", reward=280,
             skills=[(-15, -45), (15, -45), (0, -12), (-45, 5)],
             enemies=[E("ship", 6, [(0, -35), (-14, -60), (14, -60)]),
                      E("light", 5, [(-55, -35), (-10, -62), (-55, -60)]),
                      E("light", 5, [(55, -35), (10, -62), (48, -52)]),
                      E("heavy", 4, [(12, -32), (14, 15), (-14, 15), (12, -32)]),
                      E("ship", 7, loop(-50, 30, 8, 9, 4)),
                      E("ship", 7, loop(52, 25, 8, 9, 4)),
                      E("ship", 7, loop(0, 58, 12, 6, 4)),
                      E("ship", 6, loop(-20, 30, 7, 6, 4))]),
    # --- new waters ---
    13: dict(name="Smugglers' Channel", sea=(110, 160), player=(0, -65), reward=290,
             obstacles=wall(-14, -45, -14, -8) + wall(14, -45, 14, -8) + wall(-14, 8, -14, 45) + wall(14, 8, 14, 45)
             + [I(-38, -20, 1.2), I(38, 25, 1.3), I(-36, 50, 1.0), R(36, -40, 1.8), R(-30, 10, 1.5)],
             skills=[(0, -50), (0, 0), (-30, -45), (32, 50)],
             enemies=[E("light", 6, [(0, -20), (0, -60), (0, -20)], at=(0, -15)),
                      E("light", 6, [(0, 20), (-8, -62), (8, -62)]),
                      E("ship", 7, loop(-32, 10, 8, 14, 4)),
                      E("ship", 7, [(25, -45), (32, -14), (32, 14)]),
                      E("heavy", 4, [(0, 55), (0, 0), (0, 55)]),
                      E("ship", 7, loop(-30, 60, 10, 6, 4)),
                      E("ship", 7, loop(30, 62, 10, 6, 4))]),
    14: dict(name="The Atoll", sea=(140, 140), player=(0, -55), reward=300,
             obstacles=ring(0, 10, 24, 22, 1.7, gap=180) + [I(0, 10, 0.8), I(-48, -30, 1.1), I(48, 40, 1.2)],
             skills=[(0, -40), (-14, 10), (14, 10), (-45, 45)],
             enemies=[E("ship", 7, [(0, -22), (-14, -50), (14, -50)]),
                      E("light", 6, [(30, -30), (-8, -56), (-30, -30)]),
                      E("ship", 7, loop(0, 10, 14, 14, 6)),
                      E("ship", 7, loop(0, 10, 14, 14, 6, 180)),
                      E("heavy", 4, [(-30, -30), (-40, 40), (-48, 30), (-30, -30)]),
                      E("light", 6, loop(45, -10, 9, 12, 4)),
                      E("ship", 7, loop(20, 52, 10, 6, 4))]),
    15: dict(name="Storm Reef", sea=(150, 150), player=(-40, -55), reward=310,
             obstacles=[R(-44, -14, 3.2), R(-18, 12, 3.4), R(6, -34, 3.0), R(33, -7, 3.4), R(-30, -2, 1.6), R(20, -22, 1.6)]
             + [R(-14, 44, 1.8), R(14, 56, 1.8)]
             + [I(45, 45, 1.2), I(-50, 30, 1.0), R(20, -20, 1.8), R(-25, -5, 1.4)],
             skills=[(-40, -40), (0, 0), (30, 30), (-35, 50)],
             enemies=[E("light", 6, [(-40, -25), (-25, -55), (-55, -60)]),
                      E("ship", 7, [(-15, -35), (-40, -62), (-15, -50)]),
                      E("heavy", 4, [(-5, 15), (-25, -28), (-5, 15)]),
                      E("ship", 8, loop(30, -35, 10, 8, 4)),
                      E("ship", 7, loop(20, 25, 9, 9, 4)),
                      E("light", 6, loop(0, 65, 22, 5, 4)),
                      E("ship", 8, loop(-45, 55, 8, 8, 4)),
                      E("ship", 7, loop(50, 10, 8, 12, 4))]),
    16: dict(name="Harbour Mouth", sea=(140, 160), player=(0, -65), reward=320,
             obstacles=[I(-30, -10, 2.0), I(30, -10, 2.0), I(-40, 20, 1.4), I(40, 20, 1.4)]
             + wall(-20, 30, -8, 30) + wall(8, 30, 20, 30) + [R(-50, -50, 1.6), R(50, -45, 1.6), I(0, 55, 1.1)],
             skills=[(0, -50), (0, 0), (-30, 45), (30, 45)],
             enemies=[E("ship", 7, [(0, -22), (-10, -60), (10, -60), (0, -22)]),
                      E("light", 7, [(-45, -40), (0, -62), (45, -40)]),
                      E("heavy", 5, [(0, -30), (0, 15), (0, -30)]),
                      E("ship", 8, loop(-30, 45, 8, 8, 4)),
                      E("ship", 8, loop(30, 45, 8, 8, 4)),
                      E("light", 7, loop(0, 40, 12, 6, 4)),
                      E("ship", 8, loop(-55, 0, 6, 14, 4)),
                      E("ship", 8, loop(55, 0, 6, 14, 4))]),
    17: dict(name="Archipelago", sea=(160, 160), player=(0, -65), reward=330,
             obstacles=[I(x, z, 0.7 + 0.1 * ((x + z) % 3)) for x in (-45, -15, 15, 45) for z in (-30, 0, 30, 60)
                        if (x, z) not in ((-15, -30), (15, 0))],
             skills=[(0, -50), (-30, -15), (30, 15), (0, 45)],
             enemies=[E("light", 7, [(0, -40), (-15, -62), (15, -62)]),
                      E("light", 7, [(-30, -15), (0, -58), (-30, -45)]),
                      E("ship", 8, [(30, -15), (0, -60), (30, -45)]),
                      E("heavy", 5, [(0, -32), (0, -15), (0, 15), (-30, 15)]),
                      E("ship", 8, loop(-30, 45, 8, 8, 4)),
                      E("ship", 8, loop(30, 45, 8, 8, 4)),
                      E("light", 7, [(-60, 45), (60, 45)]),
                      E("ship", 8, [(0, 72), (-30, 72), (30, 72)])]),
    18: dict(name="The Narrows", sea=(80, 170), player=(0, -72), reward=340,
             obstacles=[I(-25, -40, 1.3), I(25, -15, 1.3), I(-25, 10, 1.3), I(25, 35, 1.3), I(-25, 60, 1.2)]
             + [R(-8, -32, 1.6), R(9, -8, 1.6), R(-8, 18, 1.6), R(9, 42, 1.6)],
             skills=[(0, -58), (10, -28), (-10, 22), (10, 50)],
             enemies=[E("ship", 8, [(5, -50), (-10, -70), (15, -70)]),
                      E("light", 7, [(-15, -20), (0, -68), (-15, -20)]),
                      E("heavy", 5, [(8, -42), (10, -2), (8, -42)]),
                      E("ship", 8, loop(0, 22, 10, 6, 4)),
                      E("light", 7, loop(0, 48, 14, 6, 4)),
                      E("ship", 8, [(-20, 75), (20, 75)]),
                      E("ship", 8, [(25, 5), (-5, -28)]),
                      E("heavy", 5, [(-10, 62), (10, 45)])]),
    19: dict(name="Black Rocks", sea=(150, 150), player=(0, -58), reward=350,
             obstacles=ring(-30, -20, 6, 7, 1.6) + ring(30, -10, 6, 7, 1.6) + ring(-20, 30, 7, 8, 1.6) + ring(25, 40, 6, 7, 1.6)
             + ring(0, 5, 4, 5, 1.4) + [I(-55, 55, 1.0), I(55, -50, 1.0)],
             skills=[(0, -45), (-40, 5), (40, 15), (0, 55)],
             enemies=[E("light", 8, [(0, -25), (-15, -55), (15, -55)]),
                      E("ship", 8, [(-15, -40), (0, -65), (15, -40)]),
                      E("heavy", 6, [(0, -22), (0, -45), (0, -22)]),
                      E("ship", 8, loop(-45, -10, 7, 10, 4)),
                      E("ship", 9, loop(48, 15, 7, 10, 4)),
                      E("light", 8, loop(0, 30, 7, 10, 4)),
                      E("ship", 9, loop(-20, 60, 10, 6, 4)),
                      E("heavy", 6, loop(40, 60, 7, 6, 4))]),
    20: dict(name="Admiral's Anchorage", sea=(150, 160), player=(0, -65), reward=360,
             obstacles=[I(-35, 25, 1.6), I(35, 25, 1.6), I(0, 62, 1.5), I(-20, 50, 1.0), I(20, 50, 1.0)]
             + wall(-25, -10, -10, -10, 4) + wall(10, -10, 25, -10, 4) + [R(-50, -45, 1.8), R(50, -40, 1.8)],
             skills=[(0, -50), (-45, -15), (45, -15), (0, 15)],
             enemies=[E("flag", 2, loop(0, 25, 10, 9, 6)),
                      E("light", 8, [(0, -25), (-15, -62), (15, -62)]),
                      E("light", 8, [(-45, -10), (0, -58), (45, -10)]),
                      E("heavy", 6, [(-22, -44), (-50, -20), (-22, -44)]),
                      E("ship", 9, [(30, -42), (45, -15), (45, -35)]),
                      E("ship", 9, loop(-50, 55, 6, 8, 4)),
                      E("ship", 9, loop(50, 55, 6, 8, 4))]),
    21: dict(name="The Gauntlet", sea=(70, 180), player=(0, -78), reward=380,
             obstacles=wall(-22, -55, -22, 55, 5, 1.8) + wall(22, -55, 22, 55, 5, 1.8) + [R(0, -20, 1.6), R(0, 25, 1.6)],
             skills=[(0, -64), (-10, 0), (10, 45)],
             enemies=[E("light", 8, [(0, -45), (-10, -75), (10, -75)]),
                      E("ship", 9, [(10, -48), (-8, -70), (10, -70)]),
                      E("heavy", 6, [(-8, 0), (8, -40), (-8, 0)]),
                      E("ship", 9, loop(0, 10, 10, 12, 4)),
                      E("light", 8, [(10, 40), (-10, 40), (0, 10)]),
                      E("ship", 9, [(-10, 60), (10, 75)]),
                      E("heavy", 6, [(0, 78), (0, 45)]),
                      E("ship", 9, [(-12, 40), (-12, -30), (12, -30), (12, 40)])]),
    22: dict(name="Twin Lagoons", sea=(110, 170), player=(0, -70), reward=390,
             obstacles=ring(-28, 10, 14, 16, 1.7, gap=90) + ring(28, 10, 14, 16, 1.7, gap=270)
             + [I(-28, 10, 0.6), I(28, 10, 0.6), R(0, 10, 2.0), I(0, 65, 1.1)],
             skills=[(0, -50), (-28, 3), (28, 3), (0, 35)],
             enemies=[E("ship", 9, [(0, -30), (-12, -65), (12, -65)]),
                      E("light", 9, [(-45, -40), (0, -70), (45, -40)]),
                      E("heavy", 7, [(0, -15), (0, -45), (0, -15)]),
                      E("ship", 9, loop(-28, 10, 7, 7, 6)),
                      E("ship", 9, loop(28, 10, 7, 7, 6)),
                      E("light", 9, loop(0, 45, 18, 6, 4)),
                      E("heavy", 7, loop(-40, 60, 6, 6, 4)),
                      E("ship", 9, loop(40, 60, 6, 6, 4))]),
    23: dict(name="Serpent Channel", sea=(150, 160), player=(-45, -65), reward=400,
             obstacles=wall(-28, -62, -28, -46) + wall(-22, -15, -2, -15) + wall(12, -15, 26, -15)
             + wall(8, 20, 24, 20) + wall(0, 32, 0, 48) + wall(-60, 40, -46, 40)
             + [I(40, -50, 1.3), I(-40, 65, 1.0), I(45, 60, 1.2), I(-50, -10, 1.1)],
             skills=[(-45, -45), (0, -40), (30, 5), (-20, 30)],
             enemies=[E("light", 9, [(-45, -30), (-55, -62), (-38, -62)]),
                      E("ship", 9, [(-10, -40), (-45, -55), (-10, -60)]),
                      E("heavy", 7, [(10, -35), (-20, -35), (10, -35)]),
                      E("ship", 10, loop(35, 0, 10, 8, 4)),
                      E("ship", 9, loop(-30, 15, 10, 9, 4)),
                      E("light", 9, loop(25, 45, 12, 10, 4)),
                      E("heavy", 7, loop(-25, 60, 10, 7, 4)),
                      E("ship", 10, loop(15, 70, 12, 5, 4))]),
    24: dict(name="Wreckers' Coast", sea=(110, 170), player=(30, -70), reward=410,
             obstacles=[I(-40, z, 1.2) for z in (-55, -25, 5, 35, 65)]
             + wall(-15, -50, -15, -40) + wall(-15, -20, -15, -10) + wall(-15, 10, -15, 20) + wall(-15, 40, -15, 50)
             + [R(0, -10, 1.8), R(20, 25, 1.6), R(5, -40, 1.6), I(35, 45, 1.0)],
             skills=[(30, -55), (5, -25), (-27, 0), (25, 12)],
             enemies=[E("ship", 10, [(30, -40), (15, -70), (45, -70)]),
                      E("light", 9, [(5, -55), (45, -72), (25, -40)]),
                      E("heavy", 7, [(15, -20), (35, -45), (15, -20)]),
                      E("ship", 10, loop(-27, -30, 5, 10, 4)),
                      E("ship", 9, loop(-27, 30, 5, 12, 4)),
                      E("light", 9, loop(20, 58, 12, 7, 4)),
                      E("heavy", 8, loop(0, 72, 10, 5, 4)),
                      E("ship", 10, loop(40, 0, 8, 15, 4))]),
    25: dict(name="The Crossing", sea=(150, 150), player=(0, -60), reward=420,
             obstacles=[I(-30, -25, 1.8), I(30, -25, 1.8), I(-30, 30, 1.8), I(30, 30, 1.8)]
             + [R(-50, 0, 1.6), R(50, 0, 1.6), R(0, 55, 1.6), R(0, 2, 1.4)],
             skills=[(0, -45), (-12, 0), (12, 0), (0, 45)],
             enemies=[E("light", 10, [(0, -30), (-12, -58), (12, -58)]),
                      E("ship", 10, [(-35, -40), (-8, -55), (-40, -55)]),
                      E("ship", 10, [(40, 0), (8, -55), (40, -55)]),
                      E("heavy", 8, [(0, 15), (0, -30), (0, 15)]),
                      E("heavy", 8, loop(0, 65, 16, 4, 4)),
                      E("light", 10, [(-60, 30), (60, 30), (60, -55)]),
                      E("ship", 10, loop(-55, 55, 6, 6, 4)),
                      E("ship", 10, loop(55, 55, 6, 6, 4))]),
    26: dict(name="Broken Isles", sea=(120, 170), player=(0, -72), reward=430,
             obstacles=[I(-35, -40, 1.3), I(40, -28, 0.9), I(-8, -5, 1.2), I(35, 5, 1.4), I(-38, 25, 1.0),
                        I(12, 40, 1.3), I(-22, 62, 1.0), I(40, 62, 0.9)]
             + [R(-5, -50, 1.6), R(40, -55, 1.5), R(-50, 0, 1.6), R(22, 18, 1.4)],
             skills=[(0, -58), (-22, -15), (22, -12), (0, 22)],
             enemies=[E("ship", 10, [(0, -35), (-15, -70), (15, -70)]),
                      E("light", 10, [(-30, -15), (10, -72), (-20, -62)]),
                      E("heavy", 8, [(28, -12), (5, -55), (28, -12)]),
                      E("ship", 10, loop(-30, 5, 8, 10, 4)),
                      E("heavy", 8, loop(35, 32, 8, 8, 4)),
                      E("light", 10, loop(0, 58, 14, 8, 4)),
                      E("ship", 10, loop(-50, 45, 5, 10, 4)),
                      E("ship", 10, loop(50, 35, 5, 12, 4))]),
    27: dict(name="Kraken's Teeth", sea=(110, 160), player=(0, -65), reward=440,
             obstacles=[R(x, z, 1.6) for z in (-35, 0, 35) for x in range(-48, 49, 12) if (x // 12 + z // 35) % 2 == 0]
             + [I(-35, 60, 1.0), I(35, 60, 1.0)],
             skills=[(0, -50), (-24, -18), (24, 18), (0, 55)],
             enemies=[E("light", 10, [(0, -25), (-14, -62), (14, -62)]),
                      E("ship", 10, [(-25, -42), (-5, -60), (-30, -50)]),
                      E("ship", 10, [(30, -20), (5, -60), (30, -50)]),
                      E("heavy", 9, [(0, 18), (0, -20), (0, 18)]),
                      E("heavy", 9, loop(-40, 20, 8, 8, 4)),
                      E("light", 10, loop(40, 20, 10, 8, 4)),
                      E("ship", 10, loop(0, 55, 14, 6, 4)),
                      E("ship", 10, [(-45, 45), (45, 45)])]),
    28: dict(name="The Long Reach", sea=(180, 80), player=(-70, -25), reward=450,
             obstacles=[I(-40, 12, 1.3), I(-10, -15, 1.2), I(20, 15, 1.3), I(50, -12, 1.2)]
             + [R(-55, 5, 2.2), R(5, 28, 1.8), R(75, 25, 1.6), R(-25, 30, 1.5)],
             skills=[(-55, -25), (-25, 0), (5, 0), (35, 5)],
             enemies=[E("light", 10, [(-50, -20), (-78, -32), (-62, -35)]),
                      E("ship", 10, [(-40, -30), (-75, -15), (-55, -35)]),
                      E("heavy", 9, [(-30, -5), (-60, -25), (-30, -5)]),
                      E("ship", 10, loop(-10, 10, 10, 8, 4)),
                      E("heavy", 9, loop(20, -20, 10, 6, 4)),
                      E("light", 10, loop(35, 25, 12, 8, 4)),
                      E("ship", 10, loop(70, 0, 8, 20, 4)),
                      E("ship", 10, loop(50, 25, 10, 6, 4))]),
    29: dict(name="Last Harbour", sea=(110, 150), player=(0, -60), reward=460,
             obstacles=ring(0, 20, 28, 26, 1.8, gap=180) + [I(0, 20, 1.3), I(-45, -40, 1.0), I(45, -40, 1.0)],
             skills=[(0, -45), (-44, 0), (44, 0), (0, 55)],
             enemies=[E("ship", 10, [(0, -25), (-15, -58), (15, -58)]),
                      E("light", 10, [(-40, -15), (0, -62), (40, -15)]),
                      E("heavy", 10, [(0, -10), (-20, -40), (20, -40), (0, -10)]),
                      E("heavy", 10, loop(0, 20, 16, 16, 6)),
                      E("ship", 10, loop(0, 20, 16, 16, 6, 180)),
                      E("light", 10, loop(-44, 45, 5, 12, 4)),
                      E("ship", 10, loop(44, 45, 5, 12, 4)),
                      E("ship", 10, [(0, 62), (-40, 62), (40, 62)])]),
    30: dict(name="The Admiral's Fleet", sea=(110, 170), player=(0, -68), reward=500,
             obstacles=[I(-38, 0, 1.2), I(38, 0, 1.2), I(-22, 45, 1.0), I(22, 45, 1.0)]
             + [R(-15, -35, 1.6), R(15, -35, 1.6), R(-42, 55, 1.6), R(42, 55, 1.6)],
             skills=[(0, -55), (-25, -10), (25, -10), (0, 30)],
             enemies=[E("flag", 3, loop(0, 15, 12, 12, 6)),
                      E("light", 10, [(0, -30), (-15, -65), (15, -65)]),
                      E("light", 10, [(-45, -30), (0, -66), (45, -30)]),
                      E("heavy", 10, [(-25, -45), (-10, -55), (-30, -20)]),
                      E("heavy", 10, [(30, -20), (10, -55), (30, -20)]),
                      E("ship", 10, [(-35, -50), (-45, 20), (-45, 40)]),
                      E("ship", 10, loop(44, 30, 5, 10, 4)),
                      E("ship", 10, loop(0, 62, 14, 5, 4))]),
}

# The curve's fine tuning, set by playing the balance report: levels added to the enemies of a level (the
# kind's table caps it). A fraction raises that share of its enemies one level more than the rest.
STRENGTH = {1: 1, 3: 0.3, 4: 0.4, 5: 0.6, 6: 0.3, 7: 0.5, 8: 0.3, 9: 0.5, 10: 0.5, 11: 0, 12: 0.3, 13: 0.45, 14: 0.5, 15: 0.45, 16: 0.5, 17: 1.0, 18: 0.7, 19: 0.6, 20: 0.3, 21: 0.2, 22: 1, 23: 1, 24: 1.0, 25: 1.4, 26: 1.7, 27: 1.55, 28: 1.6, 29: 1.1, 30: 1.5}


def strength_for(number, k):
    """The levels added to the k-th enemy (from 0) of level `number`."""
    s = STRENGTH.get(number, 0.0)
    return math.floor(s + (k * 0.618034) % 1.0)

# --- scenes -------------------------------------------------------------------------------------------


def obstacle(kind, x, z, s, turn, k):
    radius = 5.2 if kind == "island" else 1.0
    name = ("Island " if kind == "island" else "Rock ") + str(k)
    return {"name": name, "layer": "Obstacle", "position": [round(x, 2), 0, round(z, 2)],
            "rotation": [0, turn if turn is not None else (k * 137) % 360, 0], "scale": round(s, 2),
            "components": [{"type": "SphereCollider", "fields": {"radius": radius}},
                           {"type": "MeshRenderer", "fields": {"mesh": kind}}]}


def heading(a, b):
    """Degrees of the heading from a to b (0 = +z, 90 = +x)."""
    dx, dz = b[0] - a[0], b[1] - a[1]
    return round(math.degrees(math.atan2(dx, dz)) % 360, 1) if (dx or dz) else 0


def hunters(number):
    """How many enemies of a level sail past the player's start: more as the game goes on."""
    return 2 if number <= 9 else 3 if number <= 19 else 4


TABLE_LEVELS = {"ship": len(SHIP), **{k: v["levels"] for k, v in KINDS.items()}}
SPEED = {"ship": 3.0, "light": 5.5, "heavy": 1.8, "flag": 2.2}
REACH = {"ship": 8.5, "light": 6.5, "heavy": 13.0, "flag": 12.0}


def arrival(player, e):
    """Seconds a ship needs, in a straight line, to have the player's start in range."""
    d = math.hypot(e["at"][0] - player[0], e["at"][1] - player[1])
    return max(0.0, d - REACH[e["kind"]]) / SPEED[e["kind"]]


def with_hunters(number, level):
    """The level's nearest few enemies go by the player's start after their first point; from level 10 on
    the nearest heavy ship among them, which outranges the player's cannons. Never the flagship."""
    enemies = level["enemies"]
    picks = sorted((k for k, e in enumerate(enemies) if e["kind"] != "flag" and P not in e["route"]),
                   key=lambda k: arrival(level["player"], enemies[k]))
    chosen = picks[:hunters(number)]
    heavy = [k for k in picks if enemies[k]["kind"] == "heavy"]
    if number >= 10 and heavy and heavy[0] not in chosen:
        chosen[-1] = heavy[0]
    return [dict(e, route=[e["route"][0], P] + e["route"][1:]) if k in chosen else e for k, e in enumerate(enemies)]


def first_arrival(level, enemies):
    """Seconds until the first hunter that can take a broadside (not a light boat) is in range of the
    player's start: a quick look at whether a player who does nothing is found early."""
    times = [arrival(level["player"], e) for e in enemies if P in e["route"] and e["kind"] != "light"]
    return min(times) if times else float("inf")


# Levels whose skill pickups come back sooner (seconds after one is taken; 15 elsewhere): the last block
# rewards a skill used in time.
RESTOCK = {n: 6 for n in range(21, 31)}


def build_scene(number, level, kept_obstacles):
    scene = f"Level{number:02d}"
    if number in RESTOCK:
        level = dict(level, restock=RESTOCK[number])
    px, pz = level["player"]
    objects = [
        {"template": "templates/SaveController.template.json"},
        {"name": "FrameRate", "components": [{"type": "FrameRateController", "fields": {"targetFrameRate": 60}}]},
        {"name": "Sun", "rotation": [53, 35, 0], "components": [{"type": "Light"}]},
        {"template": "templates/Sea.template.json",
         "overrides": {"": {"NavSurface": {"size": list(level["sea"])}}}},
        {"template": "templates/CameraRig.template.json", "position": [px, 33, pz - 19]},
        {"template": "templates/PlayerShip.template.json", "id": "player", "name": "Player", "position": [px, 0, pz]},
    ]
    if level["obstacles"] == "keep":
        obstacles = kept_obstacles
    else:
        islands = rocks = 0
        obstacles = []
        for o in level["obstacles"]:
            if o[0] == "island":
                islands += 1
                obstacles.append(obstacle(*o, islands))
            else:
                rocks += 1
                obstacles.append(obstacle(*o, rocks))
    objects.append({"name": "Obstacles", "children": obstacles})
    spawners = []
    for k, (x, z) in enumerate(level["skills"], start=1):
        spawner = {"template": "templates/SkillSpawner.template.json", "name": f"SkillSpawner {k}", "position": [x, 0, z]}
        if level.get("restock"):
            spawner["overrides"] = {"": {"SkillSpawner": {"timeToWait": level["restock"]}}}
        spawners.append(spawner)
    objects.append({"name": "SkillSpawners", "children": spawners})
    enemies = []
    names = {"ship": "Enemy", "light": "Light Boat", "heavy": "Heavy Ship", "flag": "Flagship"}
    for k, e in enumerate(with_hunters(number, level), start=1):
        e = dict(e, route=resolve(e["route"], level["player"], e["at"]),
                 level=max(1, min(e["level"] + strength_for(number, k - 1), TABLE_LEVELS[e["kind"]])))
        route = f"data/routes/{scene}_{k}.asset.json"
        write_json(route, {"type": "PatrolCheckpointData",
                           "fields": {"checkpointPositions": [[x, 0, z] for x, z in e["route"]]}}, compact=True)
        first = e["route"][1] if len(e["route"]) > 1 and e["at"] == e["route"][0] else e["route"][0]
        enemies.append({"template": TEMPLATES[e["kind"]], "name": f"{names[e['kind']]} {k}",
                        "position": [e["at"][0], 0, e["at"][1]], "rotation": [0, heading(e["at"], first), 0],
                        "overrides": {"": {"EnemyExperienceUser": {"startingLevel": e["level"]},
                                           "EnemyStateMachine": {"patrolCheckpointData": route}}}})
    objects.append({"name": "Enemies", "components": [{"type": "EnemyHolder"}], "children": enemies})
    objects += [
        {"name": "CannonBallPool", "components": [{"type": "CannonBallPool", "fields": {
            "objectTemplate": {"template": "templates/CannonBall.template.json"}, "initialCount": 64}}]},
        {"template": "templates/feedback/Feedback.template.json", "name": "Feedback"},
        {"template": "templates/LevelInterface.template.json", "name": "Interface", "id": "ui", "overrides": {
            "SuccessPanel/NextButton": {"UiButton": {"clickActions": [
                {"target": {"ref": "ui/economy"}, "method": "EarnCoins", "intArgument": level["reward"]}]}},
            "StartMenu/Title": {"LevelIndicator": {"levelName": level["name"]}}}},
    ]
    return {"objects": objects}


def main():
    write_enemy_data()
    routes = os.path.join(ASSETS, "data", "routes")
    kept = {}
    for number, level in LEVELS.items():
        path = os.path.join(ASSETS, "scenes", f"Level{number:02d}.scene.json")
        if level["obstacles"] == "keep":
            with open(path) as f:
                old = json.load(f)
            kept[number] = next(o for o in old["objects"] if o.get("name") == "Obstacles")["children"]
    for name in os.listdir(routes):
        if name.startswith("Level"):
            os.remove(os.path.join(routes, name))
    for number, level in LEVELS.items():
        write_json(f"scenes/Level{number:02d}.scene.json", build_scene(number, level, kept.get(number)))
        t = first_arrival(level, with_hunters(number, level))
        if t > 12:
            print(f"Level{number:02d}: the first hunter reaches the player's start only after {t:.0f} s", file=sys.stderr)
    # The two scenes before Level01 come at the end of the first round (docs/data-format.md).
    order = [n for n in LEVELS]
    order = order[-2:] + order[:-2]
    write_json("build_list.json", {"scenes": ["scenes/Transition.scene.json", "scenes/Tutorial1.scene.json",
                                              "scenes/Tutorial2.scene.json"] +
                                             [f"scenes/Level{n:02d}.scene.json" for n in order]})
    print(f"wrote {len(LEVELS)} levels; now run build/korvessa-navbake and build/korvessa-check", file=sys.stderr)


if __name__ == "__main__":
    main()
