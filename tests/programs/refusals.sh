#!/bin/sh
# The programs refuse what they cannot do with one line on stderr and a non-zero exit, instead of running
# invisibly or aborting. Usage: refusals.sh BUILD_DIR
build="$1"
failed=0
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

expect() {  # what, wanted exit code ("nonzero" or a number), piece of stderr, command...
  what="$1"; want="$2"; piece="$3"; shift 3
  "$@" >"$tmp/out" 2>"$tmp/err" </dev/null
  rc=$?
  if [ "$want" = nonzero ]; then [ "$rc" -ne 0 ] || { echo "FAIL $what: exit 0"; failed=1; }
  elif [ "$rc" -ne "$want" ]; then echo "FAIL $what: exit $rc, not $want"; failed=1; fi
  grep -q "$piece" "$tmp/err" || { echo "FAIL $what: stderr lacks '$piece':"; cat "$tmp/err"; failed=1; }
}

expect_report() {  # as expect, for the checker, which lists its problems on stdout
  what="$1"; piece="$2"; shift 2
  "$@" >"$tmp/out" 2>"$tmp/err" </dev/null && { echo "FAIL $what: exit 0"; failed=1; }
  grep -q "$piece" "$tmp/out" || { echo "FAIL $what: stdout lacks '$piece':"; head -5 "$tmp/out" "$tmp/err"; failed=1; }
}

expect "korvessa without a display" nonzero "no display" \
  env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u SDL_VIDEODRIVER \
  "$build/korvessa" --data-dir "$tmp/data" --quit-after 0
: >"$tmp/a-file"
expect "korvessa-autoplay --data-dir naming a file" 2 "a-file: Not a directory" \
  "$build/korvessa-autoplay" --data-dir "$tmp/a-file" --levels 1 --quiet

# A level that cannot be loaded is reported as such and fails the run, even when every level was "finished".
cp -R "$(dirname "$0")/../../assets" "$tmp/assets"
printf '{"objects": [{"name": "Sea", "components": [{"type": "FrameRateController", "fields": {"fps": 1}}]}]}' \
  >"$tmp/assets/scenes/Tutorial1.scene.json"
expect "korvessa-autoplay with a level that cannot be loaded" 1 "1 level(s) could not be loaded" \
  "$build/korvessa-autoplay" --assets "$tmp/assets" --data-dir "$tmp/broken-data" --levels 1 --max-seconds 30 --quiet
grep -q '"outcome":"error"' "$tmp/out" || { echo "FAIL the broken level's outcome is not \"error\":"; cat "$tmp/out"; failed=1; }
# A stored navigation tile with a right checksum but an index Detour would follow outside the tile.
cp "$(dirname "$0")/../corpus/broken/navigation/no-outline-found-by-fuzzing.nav" "$tmp/assets/scenes/Level09.nav"
expect "korvessa-navbake --check with a damaged tile" 1 "Level09.nav': surface 'Sea': a damaged tile" \
  "$build/korvessa-navbake" --assets "$tmp/assets" --check scenes/Level09.scene.json
expect_report "korvessa-check with a damaged tile" "Level09.nav': surface 'Sea': a damaged tile" \
  "$build/korvessa-check" --assets "$tmp/assets"
# A FIFO where the layer table should be: refused at once, naming it, instead of waiting for a writer.
rm "$tmp/assets/layers.json" && mkfifo "$tmp/assets/layers.json"
expect_report "korvessa-check with layers.json a FIFO" "layers.json': cannot be read: not a regular file" \
  timeout 60 "$build/korvessa-check" --assets "$tmp/assets"
# Renaming over a FIFO would replace it with a file.
mkfifo "$tmp/save-fifo"
printf '{"playerLevel":1,"playerExp":0,"coins":0,"playerSpeed":5,"playerDamage":10,"playerFireRate":1,"playerCritChance":10,"playerHealth":100,"uiLevelIndex":1,"currentLevelIndex":0}' >"$tmp/record.json"
expect "korvessa-save encode onto a FIFO" 2 "save-fifo: it is a FIFO, not a regular file" \
  "$build/korvessa-save" encode "$tmp/record.json" "$tmp/save-fifo"
[ -p "$tmp/save-fifo" ] || { echo "FAIL the FIFO was replaced"; failed=1; }
exit $failed
