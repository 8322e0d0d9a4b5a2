#!/bin/sh
# Every program refuses a bad command line before doing anything: exit 2 and one line on stderr naming the
# option (or command) and what it takes. --help exits 0 and explains every option. Usage: bad_options.sh BUILD_DIR
build="$1"
failed=0
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
: >"$tmp/a-file"
cd "$tmp" || exit 1

# program | what the message must hold | arguments (split on spaces; @ is the temporary folder)
while IFS='|' read -r program piece args; do
  case "$program" in ''|'#'*) continue ;; esac
  args=$(printf '%s' "$args" | sed "s|@|$tmp|g")
  piece=$(printf '%s' "$piece" | sed "s|@|$tmp|g")
  # shellcheck disable=SC2086
  "$build/$program" $args >"$tmp/out" 2>"$tmp/err" </dev/null
  rc=$?
  what="$program $args"
  [ "$rc" -eq 2 ] || { echo "FAIL $what: exit $rc, not 2"; failed=1; }
  grep -qF -- "$piece" "$tmp/err" || { echo "FAIL $what: stderr lacks '$piece':"; cat "$tmp/err"; failed=1; }
  [ "$(wc -l <"$tmp/err")" -eq 1 ] || { echo "FAIL $what: not one line:"; cat "$tmp/err"; failed=1; }
  [ ! -s "$tmp/out" ] || { echo "FAIL $what: wrote to stdout:"; cat "$tmp/out"; failed=1; }
done <<'TABLE'
korvessa|--size: 'abcxdef' is not WIDTHxHEIGHT| --size abcxdef
korvessa|--size: '540x960junk'| --size 540x960junk
korvessa|--size|--size 540x10
korvessa|--msaa: '-3' is out of range|--msaa -3
korvessa|--msaa: '1000' is out of range|--msaa 1000
korvessa|--seed: '-1'|--seed -1
korvessa|--levels: '2.5' is not a whole number|--levels 2.5
korvessa|--screenshot-after: '-1'|--screenshot FILE --screenshot-after -1
korvessa|--screenshot-after|--screenshot-after 2
korvessa|--quit-after: 'nan'|--quit-after nan
korvessa|--bench-render: '0'|--bench-render 0
korvessa|--data-dir: needs a value, not the option --mute|--data-dir --mute
korvessa|--autoplay|--autoplay --demo
korvessa|--replay excludes --watch|--watch --replay x.kvr
korvessa|--record-last requires --record|--record-last 2
korvessa|--record-last: '0' is out of range|--record @/r.kvr --record-last 0
korvessa|--replay-speed: '0'|--replay x.kvr --replay-speed 0
korvessa|unknown option --bogus|--bogus
korvessa|--max-seconds needs a value|--max-seconds
korvessa|unexpected argument 'stray'|stray
korvessa|--replay-speed: 'nan' is not a speed factor|--replay @/a-file --replay-speed nan
korvessa-autoplay|--levels: '2147483647' is out of range|--levels 2147483647
korvessa-autoplay|--levels: '1xyz' is not a whole number|--levels 1xyz
korvessa-autoplay|--levels: '0'|--levels 0
korvessa-autoplay|--max-seconds: 'nan'|--max-seconds nan
korvessa-autoplay|--max-seconds: 'inf'|--max-seconds inf
korvessa-autoplay|--fixed-dt: 'nan'|--fixed-dt nan
korvessa-autoplay|--fixed-dt: '1e-300' is out of range|--fixed-dt 1e-300
korvessa-autoplay|--fixed-dt: '0.5'|--fixed-dt 0.5
korvessa-autoplay|--seed: '-1'|--seed -1
korvessa-autoplay|--seed: '18446744073709551616' is too large|--seed 18446744073709551616
korvessa-autoplay|--stop-at-level: '-5'|--stop-at-level -5
korvessa-autoplay|--give-up-after: '-1'|--give-up-after -1
korvessa-autoplay|--screenshot-every: 'nan'|--screenshot-every nan
korvessa-autoplay|--keep-saves: '/dev/null' is not a folder|--keep-saves /dev/null
korvessa-autoplay|--report: '@/a-file' is not a folder|--report @/a-file
korvessa-autoplay|--seeds: '0'|--report @/report --seeds 0
korvessa-autoplay|--screenshots requires --render|--screenshots @/shots
korvessa-autoplay|--data-dir: needs a value, not the option --quiet|--data-dir --quiet
korvessa-autoplay|unknown option --bogus|--bogus 3
korvessa-check|unknown option --bogus|--bogus
korvessa-check|--assets needs a value|--assets
korvessa-check|--build-list: needs a value, not the option --assets|--build-list --assets x
korvessa-check|--map: '@/a-file' is not a folder|--map @/a-file
korvessa-navbake|unknown option --bogus|--bogus
korvessa-navbake|--build-list needs a value|--build-list
korvessa-save|a command is needed: decode or encode|
korvessa-save|unknown command 'show'|show a
korvessa-save|SAVE_FILE is required|decode
korvessa-save|SAVE_FILE is required|encode a.json
korvessa-save|unexpected argument 'b'|decode a b
korvessa-save|unexpected argument 'c'|encode a b c
korvessa-save|unknown option --bogus|--bogus
TABLE

# An option that wants a value never takes the next option as one: no folder named --mute appears.
[ ! -e "$tmp/--mute" ] || { echo "FAIL --data-dir --mute made a folder named --mute"; failed=1; }

# --help: exit 0, and every option with a line of help (on its own line or the next).
for program in korvessa korvessa-autoplay korvessa-check korvessa-navbake korvessa-save; do
  "$build/$program" --help >"$tmp/help" 2>&1 </dev/null || { echo "FAIL $program --help: exit $?"; failed=1; }
  awk -v p="$program" '
    pending { if ($0 !~ /^                    +[^ ]/) { print "FAIL " p " --help: " name " is not explained"; bad = 1 } pending = 0 }
    /^  --?[a-z]/ { name = $1; if ($0 !~ /^  [^ ].*[^ ]  +[^ ]/) pending = 1 }
    END { if (pending) { print "FAIL " p " --help: " name " is not explained"; bad = 1 } exit bad }
  ' "$tmp/help" || failed=1
done
exit $failed
