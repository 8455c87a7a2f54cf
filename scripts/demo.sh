#!/bin/sh
# Starts a local game of Super Slambo in this terminal: a scratch game
# directory with the shipped files, the sample configuration and a DOOR.SYS
# for a local caller (the sysop playing at the console).
set -eu
build=${1:-build}
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$build" && pwd)
demo=${SLAMBO_DEMO_DIR:-$top/demo}

"$top"/scripts/slambo-setup.sh --share "$build/gamefiles" --bbs "Vantor Demo BBS" --sysop "Demo Sysop" \
   --level 10 --demo "$demo" >/dev/null

cd "$demo"
unset VANTOR_COM1 VANTOR_CONSOLE
exec "$build/slambo" --local slambo.cfg
