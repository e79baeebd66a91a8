#!/usr/bin/env bash
# The example score played by the real program to a real OSC receiver
# (liblo's oscdump on the example's port 9000).
# Usage: e2e_example_osc.sh [--asan] curves|laps SORVAN EXAMPLE.xml
#   curves: the reading cursor's curve messages arrive within the first
#           seconds, with the cursor's and the curve's IDs and values of the
#           curve's range;
#   laps:   every trigger on the circle, "bell5" at its start point included,
#           arrives once per lap, in the circle's order.
# Runs under xvfb-run and inside the test namespace (scripts/test.sh), where
# loopback is the only interface; the example sends to 127.0.0.1 only.
# --asan: as in e2e_sorvan.sh (see e2e_lib.sh).
set -uo pipefail

source "$(dirname "$(realpath "$0")")/e2e_lib.sh"
if [ "${1:-}" = "--asan" ]; then
  shift
  asan_preload
fi

check=$1
sorvan=$(realpath "$2") example=$(realpath "$3")
case "$check" in
  curves) play_seconds=6 ;;
  laps) play_seconds=17 ;; # two laps of the circle (7.54 s each) and a bit
  *) echo "unknown check '$check'" >&2; exit 2 ;;
esac
port=9000

make_work
receiver=""
trap '[ -n "$receiver" ] && kill "$receiver" 2>/dev/null; rm -rf "$work"' EXIT
cd "$work" || exit 1

# Each received message on a line of its own, after its arrival time;
# oscdump's own time tag, where it prints one, is left out.
stamp() {
  local tag='^[0-9a-f]{8}\.[0-9a-f]{8} (.*)$'
  while IFS= read -r line; do
    [[ $line =~ $tag ]] && line=${BASH_REMATCH[1]}
    printf '%s %s\n' "$EPOCHREALTIME" "$line"
  done
}

cp "$example" loop.xml
oscdump -L "$port" > >(stamp > osc.log) 2> oscdump.err &
receiver=$!
sleep 0.5
if ! [ -d "/proc/$receiver" ]; then
  echo "FAIL: oscdump could not listen on port $port: $(cat oscdump.err)"
  exit 1
fi

"${preload[@]}" "$sorvan" loop.xml > sorvan.out 2>&1 &
pid=$!
if ! id=$(wait_window "^Sorvan Viewer - [0-9]+ %$"); then
  echo "FAIL: no Sorvan Viewer window"
  kill "$pid" 2>/dev/null
  cat sorvan.out
  exit 1
fi
sleep 2
# The play button, the third of the transport group.
started=$EPOCHREALTIME
xdotool mousemove --window "$id" 111 51 click 1
sleep "$play_seconds"
quit_dont_save "$id"
if wait_exit "$pid"; then
  [ "$code" = 0 ] && pass "exit 0" || fail "exit $code"
else
  fail "still running 20 s after Ctrl+Q"
fi
sleep 0.5
kill "$receiver" 2>/dev/null
wait "$receiver" 2>/dev/null
receiver=""
# The stamping reader ends with oscdump's output.
sleep 0.5

if [ "$check" = curves ]; then
  # Curve messages: time /sorvan/curves iiiiff cursorGroup cursorID curveGroup curveID angle value
  first=$(awk '$2 == "/sorvan/curves" { print $1; exit }' osc.log)
  if [ -z "$first" ]; then
    fail "no curve message arrived"
  else
    delay=$(awk -v a="$started" -v b="$first" 'BEGIN { printf "%.3f", b - a }')
    # The cursor reaches the curve at once; the rest is the click and,
    # in an instrumented build on a busy machine, a slower program.
    limit=2
    [ ${#preload[@]} -gt 0 ] && limit=5
    if awk -v d="$delay" -v l="$limit" 'BEGIN { exit !(d < l) }'; then
      pass "the first curve message arrived $delay s after play"
    else
      fail "the first curve message arrived only $delay s after play"
    fi
    count=$(awk '$2 == "/sorvan/curves"' osc.log | wc -l)
    wrong=$(awk '$2 == "/sorvan/curves" && !($3 == "iiiiff" && $4 == 3 && $5 == 3 && $6 == 1 && $7 == 0 \
                 && $8 == 0 && $9 >= 0 && $9 <= 10)' osc.log | head -n 3)
    distinct=$(awk '$2 == "/sorvan/curves" { print $9 }' osc.log | sort -u | wc -l)
    [ -z "$wrong" ] && pass "$count curve messages from cursor 3 (group 3) on curve 0 (group 1), values in 0..10" \
                    || fail "unexpected curve messages: $wrong"
    [ "$distinct" -gt 10 ] && pass "$distinct distinct values: the cursor reads along the curve" \
                           || fail "only $distinct distinct values"
  fi
else
  # Trigger messages: time /sorvan/triggers iiiii cursorGroup cursorID triggerGroup triggerID value.
  # The circle's cursor (ID 2) meets bell6 to bell10, then bell5 at the start
  # point where it wraps, on every lap.
  mapfile -t seen < <(awk '$2 == "/sorvan/triggers" && $5 == 2 { print $7 }' osc.log)
  echo "triggers met by the circle's cursor: ${seen[*]}"
  laps=0 expected=6 order_ok=1 previous=""
  for t in "${seen[@]}"; do
    [ "$t" != "$expected" ] && order_ok=0
    [ "$t" = 5 ] && [ "$previous" = 10 ] && laps=$((laps + 1))
    expected=$(( t == 10 ? 5 : (t == 5 ? 6 : t + 1) ))
    previous=$t
  done
  [ "$order_ok" = 1 ] && pass "each trigger on the circle once per lap, in order" \
                      || fail "a trigger on the circle out of turn (bell5 twice at the wrap?)"
  [ "$laps" -ge 2 ] && pass "bell5 at the start point on each of $laps laps" || fail "bell5 on only $laps laps"
fi

if [ "$failures" -ne 0 ]; then
  echo "-- sorvan.out"; cat sorvan.out
  echo "-- received (first 40 lines)"; head -n 40 osc.log
  exit 1
fi
exit 0
