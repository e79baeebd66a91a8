#!/usr/bin/env bash
# Installs what is missing, builds the program and runs the whole test suite,
# once normally and once under AddressSanitizer and UndefinedBehaviorSanitizer,
# then the scheduler's tests under ThreadSanitizer.
# Everything after the install runs in a private network namespace that has
# only loopback: the program sends to 255.255.255.255 by design, and there
# those datagrams reach local test receivers and never leave the machine.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

if [ -z "${SORVAN_IN_NETNS:-}" ]; then
  "$root/scripts/install-deps.sh"
  export SORVAN_IN_NETNS=1
  if [ "$(id -u)" -eq 0 ]; then
    exec unshare -n -- "$0" "$@"
  else
    exec unshare -rn -- "$0" "$@"
  fi
fi

ip link set lo up
ip route add default dev lo 2>/dev/null || true
if ip -o link show | grep -qv ': lo:'; then
  echo "refusing to run: the network namespace has interfaces other than loopback" >&2
  exit 1
fi

jobs=$(nproc)
export CTEST_OUTPUT_ON_FAILURE=1
# Widget tests without GL; the GL tests switch to xcb on a private Xvfb
# themselves (scripts/run-gl-test.sh).
export QT_QPA_PLATFORM=offscreen

# Every option the suite relies on is given, whatever an earlier configure
# of the same build directory (the README's run command) left in its cache.
build() {
  local dir=$1; shift
  cmake -S "$root" -B "$root/$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSORVAN_WERROR=ON "$@" >/dev/null
  cmake --build "$root/$dir" -j "$jobs"
}

echo "== build"
build build -DSORVAN_BENCH=ON -DSORVAN_SANITIZE=OFF -DSORVAN_TSAN=OFF
echo "== tests"
ctest --test-dir "$root/build" -j "$jobs" --timeout 300

echo "== build (address and undefined-behaviour sanitizers)"
build build-asan -DSORVAN_SANITIZE=ON -DSORVAN_TSAN=OFF -DSORVAN_BENCH=OFF
echo "== tests (address and undefined-behaviour sanitizers)"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$root/build-asan" -j "$jobs" --timeout 600

echo "== build (thread sanitizer, scheduler tests)"
cmake -S "$root" -B "$root/build-tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSORVAN_TSAN=ON -DSORVAN_SANITIZE=OFF -DSORVAN_BENCH=OFF -DSORVAN_WERROR=ON >/dev/null
cmake --build "$root/build-tsan" -j "$jobs" --target sv_scheduler_tests
echo "== tests (thread sanitizer, scheduler tests)"
ctest --test-dir "$root/build-tsan" -L scheduler -j "$jobs" --timeout 600

echo "== all tests passed"
