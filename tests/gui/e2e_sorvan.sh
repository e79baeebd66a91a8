#!/usr/bin/env bash
# The real program under Xvfb, driven by xdotool as a user would.
# Usage: e2e_sorvan.sh [--asan] SORVAN SVGRAB EXAMPLE.xml OUTDIR
# Runs inside the test namespace (scripts/test.sh) and under xvfb-run.
# --asan: SORVAN is built with AddressSanitizer (see e2e_lib.sh).
set -uo pipefail

source "$(dirname "$(realpath "$0")")/e2e_lib.sh"
if [ "${1:-}" = "--asan" ]; then
  shift
  asan_preload
fi

mkdir -p "$4"
sorvan=$(realpath "$1") svgrab=$(realpath "$2") example=$(realpath "$3") out=$(realpath "$4")
make_work
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

echo "== the example score"
cp "$example" loop.xml
before=$(sha256sum loop.xml)
"${preload[@]}" "$sorvan" loop.xml > example.out 2>&1 &
pid=$!
if id=$(wait_window "^Sorvan Viewer - [0-9]+ %$"); then
  pass "window mapped: $(xdotool getwindowname "$id")"
  eval "$(xdotool getwindowgeometry --shell "$id")"
  if [ "$WIDTH" = 800 ] && [ "$HEIGHT" = 600 ]; then pass "800 x 600"; else fail "size ${WIDTH}x$HEIGHT"; fi
  sleep 2
  # The page (below menus, tool bar and tab bar), the transport group and
  # the time group, in screen pixels.
  regions=($((X + 50)) $((Y + 150)) 700 350 $((X + 5)) $((Y + 30)) 130 60
           $((X + 140)) $((Y + 30)) 140 60)
  mapfile -t before_play < <("$svgrab" "$out/sorvan.png" "${regions[@]}")
  page=${before_play[0]% *} tools=${before_play[1]% *}
  echo "colours: page $page, transport $tools; screenshot $out/sorvan.png"
  if [ "${page:-0}" -gt 4 ]; then pass "the page shows more than its background"; else fail "blank page ($page colours)"; fi
  if [ "${tools:-0}" -gt 20 ]; then pass "the tool bar shows its icons"; else fail "no icons ($tools colours)"; fi
  # Play (the third transport button): the time runs, the icon turns to pause.
  xdotool mousemove --window "$id" 111 51 click 1
  sleep 1.5
  mapfile -t playing < <("$svgrab" "$out/sorvan-playing.png" "${regions[@]}")
  if [ "${playing[2]#* }" != "${before_play[2]#* }" ]; then pass "the time runs"; else fail "the time stands still"; fi
  if [ "${playing[1]#* }" != "${before_play[1]#* }" ]; then pass "the play button shows pause"; else fail "the play icon did not change"; fi
  quit_dont_save "$id"
else
  fail "no Sorvan Viewer window"
fi
wait_exit "$pid"
[ "$code" = 0 ] && pass "exit 0" || fail "exit $code"
[ "$(sha256sum loop.xml)" = "$before" ] && pass "file unchanged" || fail "file changed"
if grep -q "Create and Connect" example.out; then fail "OSC input opened"; else pass "OSC input stays off"; fi

echo "== no argument: Start, Create Score"
"${preload[@]}" "$sorvan" > opener.out 2>&1 &
pid=$!
if id=$(wait_window "^Sorvan Opener$"); then
  keys "$id" Return
  if id=$(wait_window "^New Score Settings$"); then
    keys "$id" Return
    if id=$(wait_window "^Sorvan Viewer - [0-9]+ %$"); then
      pass "new score window: $(xdotool getwindowname "$id")"
      quit_dont_save "$id"
    else
      fail "no window after Create Score"
    fi
  else
    fail "no New Score Settings dialog"
  fi
else
  fail "no opener"
fi
wait_exit "$pid"
[ "$code" = 0 ] && pass "exit 0" || fail "exit $code"

echo "== no argument: Escape"
"${preload[@]}" "$sorvan" > escape.out 2>&1 &
pid=$!
if id=$(wait_window "^Sorvan Opener$"); then
  mapped=$(xdotool search --onlyvisible --name "Sorvan Viewer" 2>/dev/null | wc -l)
  keys "$id" Escape
  wait_exit "$pid"
  [ "$code" = 0 ] && pass "exit 0" || fail "exit $code"
  [ "$mapped" = 0 ] && pass "no Sorvan Viewer window mapped" || fail "a main window was mapped"
else
  fail "no opener"
  kill "$pid" 2>/dev/null
fi

echo "== a file that is not a score"
echo "not a score" > notes.txt
"${preload[@]}" "$sorvan" notes.txt > notes.out 2>&1 &
pid=$!
if id=$(wait_program_window "$pid" "$sorvan"); then
  name=$(xdotool getwindowname "$id")
  # No tab switch ran, so no title was set: X shows the program's name.
  if [ -z "$name" ] || [ "$name" = "$(basename "$sorvan")" ]; then pass "empty window, no title"; else fail "title '$name'"; fi
  keys "$id" ctrl+q
  wait_exit "$pid" 5
  [ "$code" = 0 ] && pass "Ctrl+Q exits 0 at once" || fail "exit $code"
else
  fail "no window"
  kill "$pid" 2>/dev/null
fi

echo "== a file nested 300,000 deep"
# Refused at the 65th element: the load fails at once and says where, the
# view warns and opens an empty score, and the file stays as it was.
awk 'BEGIN { printf "<SvScore>\n"; for (i = 0; i < 300000; i++) printf "<a>";
             for (i = 0; i < 300000; i++) printf "</a>"; printf "\n</SvScore>\n" }' > deep.xml
deep_before=$(sha256sum deep.xml)
# Counted from the launch, start-up included; an instrumented build on a
# busy machine starts several times slower.
deep_limit=1000
[ ${#preload[@]} -gt 0 ] && deep_limit=5000
deep_failures=$failures
started=$(date +%s%N)
"${preload[@]}" "$sorvan" deep.xml > deep.out 2>&1 &
pid=$!
rejected=""
for _ in $(seq 1000); do
  if grep -q "AARGH : XML loading failed !!! " deep.out 2>/dev/null; then
    rejected=$(( ($(date +%s%N) - started) / 1000000 )); break
  fi
  sleep 0.005
done
if [ -z "$rejected" ]; then
  fail "no load failure reported"
elif [ "$rejected" -lt "$deep_limit" ]; then
  pass "rejected ${rejected} ms after the start"
else
  fail "rejected only after ${rejected} ms"
fi
if id=$(wait_window "^Warning !$"); then
  pass "the warning"
  # Printed before the window opened.
  if grep -qx "Score file deep.xml, line 2, column 192: nesting deeper than 64 elements" deep.out
  then
    pass "the cause on the console"
  else
    fail "no cause line"
  fi
  keys "$id" Return
  if id=$(wait_window "^Sorvan Viewer - [0-9]+ %$"); then
    quit_dont_save "$id"
  else
    fail "no Sorvan Viewer window after the warning"
  fi
else
  fail "no warning"
fi
wait_exit "$pid"
[ "$code" = 0 ] && pass "exit 0" || fail "exit $code"
[ "$(sha256sum deep.xml)" = "$deep_before" ] && pass "file unchanged" || fail "file changed"
if [ "$failures" -ne "$deep_failures" ]; then echo "-- deep.out"; cat deep.out; fi

# The offscreen platform makes a GL context when a display is at hand, but
# cannot compose a QOpenGLWidget; xcb without its GL integration makes no
# context. The program refuses before its first view, in one line.
cases=("offscreen, DISPLAY set|QT_QPA_PLATFORM=offscreen"
       "offscreen, DISPLAY unset|-u DISPLAY QT_QPA_PLATFORM=offscreen"
       "xcb without OpenGL|QT_XCB_GL_INTEGRATION=none")
for c in "${cases[@]}"; do
  echo "== ${c%%|*}"
  read -r -a environment <<< "${c#*|}"
  env "${environment[@]}" "${preload[@]}" "$sorvan" loop.xml > refused.out 2> refused.err &
  pid=$!
  wait_exit "$pid" 60
  [ "$code" = 1 ] && pass "exit 1" || fail "exit $code"
  if [ "$(wc -l < refused.err)" = 1 ] && grep -q "needs a display with OpenGL.*xvfb-run" refused.err; then
    pass "one line on standard error: $(cat refused.err)"
  else
    fail "standard error: $(cat refused.err)"
  fi
  # A run that makes no view needs no OpenGL: it goes on without the line.
  env "${environment[@]}" "${preload[@]}" "$sorvan" notes.txt > noview.out 2> noview.err &
  pid=$!
  sleep 3
  if [ -d "/proc/$pid" ] && ! grep -q "needs a display" noview.err; then
    pass "no view: still running, no refusal"
  else
    fail "no view: ended or refused: $(cat noview.err)"
  fi
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
done

echo "== xcb without OpenGL: a new score from the empty window"
QT_XCB_GL_INTEGRATION=none "${preload[@]}" "$sorvan" notes.txt > noview.out 2> noview.err &
pid=$!
if id=$(wait_program_window "$pid" "$sorvan"); then
  keys "$id" ctrl+n
  if dialog=$(wait_window "^New Score Settings$"); then
    keys "$dialog" Return
    wait_exit "$pid" 30
    [ "$code" = 1 ] && pass "exit 1" || fail "exit $code"
    if [ "$(wc -l < noview.err)" = 1 ] && grep -q "needs a display with OpenGL" noview.err; then
      pass "one line on standard error"
    else
      fail "standard error: $(cat noview.err)"
    fi
  else
    fail "no New Score Settings dialog"
  fi
else
  fail "no window"
fi
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null

if [ "$failures" -ne 0 ]; then
  for f in example.out opener.out escape.out notes.out refused.err noview.err; do echo "-- $f"; cat "$f" 2>/dev/null; done
  exit 1
fi
exit 0
