#!/bin/sh
# Starts a local game of Super Slambo in this terminal: a scratch game
# directory with the shipped files, the sample configuration and a DOOR.SYS
# for a local caller (the sysop playing at the console).
set -eu
build=${1:-build}
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$build" && pwd)
demo=${SLAMBO_DEMO_DIR:-$top/demo}

"$build"/slambo-setup --share "$build/gamefiles" --bbs "Vantor Demo BBS" --sysop "Demo Sysop" \
   --level 10 --demo "$demo" >/dev/null

cd "$demo"
unset VANTOR_COM1 VANTOR_CONSOLE
echo "Super Slambo demo: E at the title or Q at the hold prompt leaves (F8 throws you out),"
echo "HOME shows the sysop keys. 80 x 25 shows the whole screen; 80 x 24 all but the status"
echo "bar's second row (HOME's legend shows both its rows there too)."
# Time to read it before the door takes the screen.
[ -t 1 ] && sleep 3
exec "$build/slambo" --local slambo.cfg
