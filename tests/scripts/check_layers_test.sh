#!/usr/bin/env bash
# The layering check on small trees: a clean tree passes; an upward include, a peer include, two folders
# including each other and a folder missing from the order each fail, naming file and line and the order;
# so does every other way of writing an upward include that compiles (a relative path, angle brackets, a
# file that is not .h or .cpp, a macro, a continued line, a comment before it), in engine/ and in game/.
set -uo pipefail

check="$1/scripts/check-layers"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

tree() {  # tree NAME: a fresh project with a three-layer order
  rm -rf "${work:?}/$1"
  mkdir -p "$work/$1/docs" "$work/$1/engine/low" "$work/$1/engine/mid" "$work/$1/engine/peer" "$work/$1/engine/top"
  printf '# Layers doc\n\n## Layers\n\n1. `low`\n2. `mid`, `peer`\n3. `top`\n4. `engine`\n\n## Other\n\n5. `nothing`\n' \
    > "$work/$1/docs/architecture.md"
  printf '#pragma once\n' > "$work/$1/engine/low/a.h"
  printf '#pragma once\n#include "engine/low/a.h"\n' > "$work/$1/engine/mid/b.h"
  printf '#pragma once\n#include <vector>\n#include "engine/mid/b.h"\n#include "engine/peer/p.h"\n' > "$work/$1/engine/top/c.h"
  printf '#pragma once\n' > "$work/$1/engine/peer/p.h"
}

expect() {  # expect NAME STATUS TEXT...: the check of tree NAME exits STATUS and prints every TEXT
  local name="$1" status="$2"
  shift 2
  local out rc
  out="$("$check" "$work/$name" 2>&1)"
  rc=$?
  if [ "$rc" -ne "$status" ]; then
    echo "FAIL $name: exit $rc, expected $status"; echo "$out"; failures=$((failures + 1)); return
  fi
  for text in "$@"; do
    if ! grep -qF -- "$text" <<<"$out"; then
      echo "FAIL $name: output lacks: $text"; echo "$out"; failures=$((failures + 1))
    fi
  done
}

tree clean
expect clean 0

tree upward
printf '#pragma once\n\n#include "engine/top/c.h"\n' > "$work/upward/engine/low/a.h"
expect upward 1 "engine/low/a.h:3: low (layer 1) includes engine/top/c.h, of top (layer 3, above it)" \
  "1. low" "2. mid, peer" "3. top"

tree peers
printf '#pragma once\n#include "engine/peer/p.h"\n' > "$work/peers/engine/mid/b.h"
printf '#pragma once\n#include "engine/mid/b.h"\n' > "$work/peers/engine/peer/p.h"
expect peers 1 "engine/mid/b.h:2: mid includes engine/peer/p.h, of its peer peer" \
  "mid and peer include each other (the other way: engine/peer/p.h:2)"

tree unknown
mkdir -p "$work/unknown/engine/extra"
printf '#include "engine/low/a.h"\n' > "$work/unknown/engine/extra/x.cpp"
expect unknown 1 "engine/extra/x.cpp:1: folder extra is not in the layer order"

tree misnumbered
printf '# Layers doc\n\n## Layers\n\n1. `low`\n2. `mid`, `peer`\n2. `top`\n3. `engine`\n' > "$work/misnumbered/docs/architecture.md"
expect misnumbered 1 'the line "2. `top`" of the order should be numbered 3'

tree twice
printf '# Layers doc\n\n## Layers\n\n1. `low`\n2. `mid`, `peer`, `low`\n3. `top`\n' > "$work/twice/docs/architecture.md"
expect twice 1 "folder low is listed twice"

# Upward includes written every way the compiler follows: each must fail, naming the file and line.
bypass() {  # bypass NAME FILE TEXT EXPECTED: FILE (in engine/low) holds TEXT; the check fails with EXPECTED
  tree "$1"
  printf '%b' "$3" > "$work/$1/engine/low/$2"
  expect "$1" 1 "$4"
}
bypass relative a.h '#pragma once\n#include "../top/c.h"\n' \
  "engine/low/a.h:2: low (layer 1) includes engine/top/c.h, of top"
bypass angle a.h '#pragma once\n#include <engine/top/c.h>\n' \
  "engine/low/a.h:2: low (layer 1) includes engine/top/c.h, of top"
bypass inline_file a.inl '// inline parts\n#include "engine/top/c.h"\n' \
  "engine/low/a.inl:2: low (layer 1) includes engine/top/c.h"
bypass other_name a.ipp '  #  include "engine/top/c.h"\n' "engine/low/a.ipp:1: low (layer 1) includes engine/top/c.h"
bypass macro a.h '#pragma once\n#define TOP "engine/top/c.h"\n#include TOP\n' \
  "engine/low/a.h:3: an include through a macro (TOP)"
bypass continued a.h '#pragma once\n#include \\\n  "engine/top/c.h"\n' \
  "engine/low/a.h:2: low (layer 1) includes engine/top/c.h"
bypass commented a.h '#pragma once\n/* why */ #include "engine/top/c.h"\n' \
  "engine/low/a.h:2: low (layer 1) includes engine/top/c.h"
bypass next a.h '#pragma once\n#include_next "engine/top/c.h"\n' \
  "engine/low/a.h:2: low (layer 1) includes engine/top/c.h"
# What is not an include stays allowed: a commented-out one, a path only in a string.
tree harmless
printf '#pragma once\n// #include "engine/top/c.h"\n/*\n#include "engine/top/c.h"\n*/\nconst char* p = "engine/top/c.h";\n' \
  > "$work/harmless/engine/low/a.h"
expect harmless 0

# game/ has an order of its own, with subfolders as layers of their own.
gametree() {  # gametree NAME: the tree above with a game of three folders, one with a layered subfolder
  tree "$1"
  printf '# Layers doc\n\n## Layers\n\n1. `low`\n2. `mid`, `peer`\n3. `top`\n4. `engine`\n5. `game`\n\n## Layers of game/\n\n1. `base`\n2. `fight`\n3. `fight/cone`, `flow`\n4. `game`\n' \
    > "$work/$1/docs/architecture.md"
  mkdir -p "$work/$1/game/base" "$work/$1/game/fight/cone" "$work/$1/game/flow" "$work/$1/tests/engine/low"
  printf '#pragma once\n#include "engine/top/c.h"\n' > "$work/$1/game/base/b.h"
  printf '#pragma once\n#include "game/base/b.h"\n' > "$work/$1/game/fight/f.h"
  printf '#include "game/fight/f.h"\n#include "../f.h"\n' > "$work/$1/game/fight/cone/c.cpp"
  printf '#include "game/fight/f.h"\n' > "$work/$1/game/flow/w.cpp"
  printf '#include "game/flow/w.cpp"\n#include "game/fight/cone/c.cpp"\n' > "$work/$1/game/register.cpp"
  printf '#include "engine/top/c.h"\n#include "tests/engine/low/helper.h"\n' > "$work/$1/tests/engine/low/a_test.cpp"
  printf '#pragma once\n' > "$work/$1/tests/engine/low/helper.h"
}
gametree game_clean
expect game_clean 0
gametree game_upward
printf '#pragma once\n#include "game/flow/w.cpp"\n' > "$work/game_upward/game/base/b.h"
expect game_upward 1 "game/base/b.h:2: base (layer 1) includes game/flow/w.cpp, of flow (layer 3, above it)" \
  "Inside game/:" "3. fight/cone, flow"
gametree game_sublayer
printf '#pragma once\n#include "cone/c.cpp"\n' > "$work/game_sublayer/game/fight/f.h"
expect game_sublayer 1 "game/fight/f.h:2: fight (layer 2) includes game/fight/cone/c.cpp, of fight/cone (layer 3, above it)"
gametree game_circle
printf '#include "game/flow/w.cpp"\n' > "$work/game_circle/game/fight/cone/c.cpp"
printf '#include "game/fight/cone/c.cpp"\n' > "$work/game_circle/game/flow/w.cpp"
expect game_circle 1 "fight/cone and flow include each other"
gametree game_unknown
mkdir -p "$work/game_unknown/game/extra"
printf '#include "game/base/b.h"\n' > "$work/game_unknown/game/extra/x.cpp"
expect game_unknown 1 "game/extra/x.cpp:1: game folder extra is not in the order of game/"
gametree engine_test_reaching_into_game
printf '#include <game/base/b.h>\n' >> "$work/engine_test_reaching_into_game/tests/engine/low/a_test.cpp"
expect engine_test_reaching_into_game 1 "tests/engine/low/a_test.cpp:3: engine (layer 4) includes game/base/b.h, of game (layer 5, above it)"

[ "$failures" -eq 0 ] && echo "check-layers: all cases pass"
exit "$failures"
