#!/bin/sh
# idle_cpu.sh SORVAN SCORE [SECONDS]
# CPU share of one core that a stopped sorvan showing SCORE uses over SECONDS
# (10 by default), on a private Xvfb inside a network namespace with only
# loopback. Prints the percentage.
set -e
sorvan=$1
score=$2
seconds=${3:-10}
exec unshare -n -- sh -c '
ip link set lo up
export QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$(mktemp -d)
xvfb-run -a -s "-screen 0 1280x1024x24" sh -c "
\"$0\" \"$1\" >/dev/null 2>&1 &
pid=\$!
sleep 4
tick=\$(getconf CLK_TCK)
a=\$(awk \"{print \\\$14+\\\$15}\" /proc/\$pid/stat)
sleep $2
b=\$(awk \"{print \\\$14+\\\$15}\" /proc/\$pid/stat)
kill \$pid
awk -v a=\$a -v b=\$b -v t=\$tick -v s=$2 \"BEGIN { printf \\\"idle CPU: %.2f %% of a core over %s s\\n\\\", (b - a) * 100 / (t * s), s }\"
"' "$sorvan" "$score" "$seconds"
