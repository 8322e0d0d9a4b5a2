#!/usr/bin/env bash
# The layering check on small trees: a clean tree passes; an upward include, a peer include, two folders
# including each other and a folder missing from the order each fail, naming file and line and the order.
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

tree twice
printf '# Layers doc\n\n## Layers\n\n1. `low`\n2. `mid`, `peer`, `low`\n3. `top`\n' > "$work/twice/docs/architecture.md"
expect twice 1 "folder low is listed twice"

[ "$failures" -eq 0 ] && echo "check-layers: all cases pass"
exit "$failures"
