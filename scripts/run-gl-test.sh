#!/usr/bin/env bash
# Runs one GL test binary on its own Xvfb server: the xcb platform (the
# offscreen one has no GL) and a private runtime directory, created here and
# removed afterwards.
#   run-gl-test.sh [--asan] BINARY [ARGS...]
# --asan: the binary is built with AddressSanitizer. libasan, then Mesa's
# software driver, are preloaded into the binary only (xvfb-run itself aborts
# under a preloaded libasan), so the driver stays loaded to the end and
# LeakSanitizer can name its allocations; libdbus' one-time allocations are
# suppressed (see lsan.supp). Nothing that names our code is ever suppressed.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

asan=0
if [ "${1:-}" = "--asan" ]; then
  asan=1
  shift
fi

runtime=$(mktemp -d "${TMPDIR:-/tmp}/sorvan-gl.XXXXXX")
chmod 0700 "$runtime"
trap 'rm -rf "$runtime"' EXIT

export XDG_RUNTIME_DIR=$runtime
export QT_QPA_PLATFORM=xcb

run=("$@")
if [ "$asan" -eq 1 ]; then
  libasan=$(gcc -print-file-name=libasan.so)
  libasan=$(readlink -f "$libasan")
  driver=""
  for d in /usr/lib/x86_64-linux-gnu/dri/swrast_dri.so /usr/lib/*/dri/swrast_dri.so /usr/lib/dri/swrast_dri.so; do
    if [ -e "$d" ]; then driver=$d; break; fi
  done
  preload=$libasan${driver:+:$driver}
  supp="suppressions=$here/lsan.supp"
  run=(env "LD_PRELOAD=$preload" "LSAN_OPTIONS=${LSAN_OPTIONS:+$LSAN_OPTIONS:}$supp" "$@")
fi

status=0
xvfb-run -a -s "-screen 0 1280x1024x24" "${run[@]}" || status=$?
exit "$status"
