#!/bin/sh
# The balance report end to end on a short build list (the tutorials and one level): both players and the
# idle one, all in one report.json with the assets' fingerprint, one picture, the goals printed; and the
# player options' refusals. Usage: balance_report.sh BUILD_DIR
build="$1"
failed=0
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL $*"; failed=1; }

cp -R "$(dirname "$0")/../../assets" "$tmp/assets"
printf '{"scenes": ["scenes/Transition.scene.json", "scenes/Tutorial1.scene.json", "scenes/Tutorial2.scene.json", "scenes/Level01.scene.json"]}' \
  >"$tmp/assets/short_list.json"
"$build/korvessa-autoplay" --report "$tmp/out" --seeds 2 --jobs 3 --assets "$tmp/assets" --build-list short_list.json \
  >"$tmp/stdout" 2>"$tmp/stderr" || { fail "the report's exit: $?"; cat "$tmp/stderr"; }
json="$tmp/out/report.json"
for piece in '"assetsFingerprint": "' '"profile": "casual"' '"profile": "expert"' '"idleFirstHitSeconds": ' \
             '"idleLossShare": ' '"scene": "scenes/Level01.scene.json"' '"seeds": 2'; do
  grep -q "$piece" "$json" || fail "report.json lacks $piece"
done
[ "$(grep -c '"runs": 2' "$json")" -eq 2 ] || fail "report.json has not one entry of two runs per player"
[ "$(grep -c '"idleRuns": 2' "$json")" -eq 1 ] || fail "the idle player is not measured beside the first player only"
grep -q 'class="curve"' "$tmp/out/report.svg" || fail "report.svg has no win-rate curve"
grep -q '^casual  Level01 ' "$tmp/stdout" || fail "no casual line for Level01"
grep -q '^expert  Level01 ' "$tmp/stdout" || fail "no expert line for Level01"
grep -q '^goal \(met\|NOT met\): expert: at least 90% wins' "$tmp/stdout" || fail "the goals are not printed"
grep -q "(assets $(grep -o '"assetsFingerprint": "[0-9a-f]*"' "$json" | cut -d'"' -f4))" "$tmp/stdout" ||
  fail "the printed fingerprint is not the written one"

expect() {  # what, piece of stderr, options...
  what="$1"; piece="$2"; shift 2
  "$build/korvessa-autoplay" "$@" >/dev/null 2>"$tmp/err" </dev/null
  rc=$?
  [ "$rc" -eq 2 ] || fail "$what: exit $rc, not 2"
  grep -q -- "$piece" "$tmp/err" || { fail "$what: stderr lacks '$piece':"; cat "$tmp/err"; }
}
expect "an unknown player" "--bot: 'nobody' is not one of expert, casual, both" --bot nobody --levels 1
expect "both players outside a report" "--bot both needs --report" --bot both --levels 1
expect "the idle player named twice" "--idle and --bot name two players" --idle --bot casual --levels 1
expect "idle in a report" "leave out --idle" --report "$tmp/x" --idle
exit $failed
