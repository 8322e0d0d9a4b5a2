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
exit $failed
