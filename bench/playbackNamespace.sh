#!/bin/sh
# playbackNamespace.sh PLAYBACK SCORE.xml
# Starts playback in a namespace that has an interface besides loopback (a
# veth pair) and checks that it plays only after running itself again in a
# namespace of its own. Skips (77) where no veth pair can be made.
set -u
playback=$1
score=$2
if [ "$(id -u)" -eq 0 ]; then flag=-n; else flag=-rn; fi
out=$(unshare $flag sh -c '
  ip link add sv0 type veth peer name sv1 2>/dev/null || exit 77
  ip link set lo up
  unset SORVAN_IN_NETNS
  exec "$0" "$1" 0.2' "$playback" "$score" 2>&1)
status=$?
[ $status -eq 77 ] && { echo "no veth pair here"; exit 77; }
printf '%s\n' "$out"
[ $status -eq 0 ] || exit 1
printf '%s\n' "$out" | grep -q "running again inside a private network namespace" || exit 1
printf '%s\n' "$out" | grep -q "Playing finished !" || exit 1
