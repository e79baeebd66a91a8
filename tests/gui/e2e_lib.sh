# Sourced by the end-to-end scripts: the ASan preload, a private working
# folder, checks that count failures, and waiting on windows and processes.

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "PASS: $*"; }

# With --asan, SORVAN is built with AddressSanitizer; libasan and then Mesa's
# software driver are preloaded into it alone (not into xvfb-run or xdotool),
# so the driver stays loaded to the end and LeakSanitizer can tell its memory
# is still reachable. No leak is suppressed. Sets preload, the command prefix.
preload=()
asan_preload() {
  local libasan driver="" d
  libasan=$(readlink -f "$(gcc -print-file-name=libasan.so)")
  for d in /usr/lib/x86_64-linux-gnu/dri/swrast_dri.so /usr/lib/*/dri/swrast_dri.so; do
    if [ -e "$d" ]; then driver=$d; break; fi
  done
  preload=(env "LD_PRELOAD=$libasan${driver:+:$driver}")
}

# Makes the working folder $work with its own runtime folder, and the
# environment the program runs in.
make_work() {
  work=$(mktemp -d)
  export XDG_RUNTIME_DIR="$work/runtime"
  mkdir -m 0700 "$XDG_RUNTIME_DIR"
  export QT_QPA_PLATFORM=xcb
  # No session bus: the platform plugin then keeps none of libdbus' one-time
  # allocations, which LeakSanitizer would report at exit.
  export DBUS_SESSION_BUS_ADDRESS=disabled:
}

# Waits (up to $2 s) for a visible window whose name matches $1; prints its id.
wait_window() {
  local name=$1 limit=${2:-20} id
  for _ in $(seq $((limit * 10))); do
    id=$(xdotool search --onlyvisible --name "$name" 2>/dev/null | head -n 1)
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    sleep 0.1
  done
  return 1
}

# Waits (up to 20 s) for a visible window of process $1, a run of the program
# $2, titled or not; prints its id.
wait_program_window() {
  local pid=$1 program=$2 id
  for _ in $(seq 200); do
    id=$( (xdotool search --onlyvisible --pid "$pid"; \
           xdotool search --onlyvisible --classname "$(basename "$program")") 2>/dev/null | head -n 1)
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    sleep 0.1
  done
  return 1
}

# Waits (up to $2 s) for process $1 to end and sets code to its exit code.
# Not in a subshell: only this shell can reap its child.
wait_exit() {
  local pid=$1 limit=${2:-20}
  for _ in $(seq $((limit * 10))); do
    # An ended child stays a zombie until it is reaped.
    state=$(sed 's/.*) //' "/proc/$pid/stat" 2>/dev/null | cut -d' ' -f1)
    if [ -z "$state" ] || [ "$state" = Z ]; then
      wait "$pid"
      code=$?
      return 0
    fi
    sleep 0.1
  done
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  code=timeout
  return 1
}

keys() {
  local id=$1; shift
  xdotool windowfocus --sync "$id" 2>/dev/null
  xdotool key --delay 100 "$@"
}

# The quit dialog: Ctrl+Q on the window, then Tab to "Don't Save" and Space.
quit_dont_save() {
  local id=$1
  keys "$id" ctrl+q
  sleep 1
  xdotool key --delay 150 Tab space
}
