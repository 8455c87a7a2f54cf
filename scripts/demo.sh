#!/bin/sh
# Starts a local game of Super Slambo in this terminal: a scratch game
# directory with the shipped files, the sample configuration and a DOOR.SYS
# for a local caller (the sysop playing at the console).
set -eu
build=${1:-build}
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$build" && pwd)
demo=${SLAMBO_DEMO_DIR:-$top/demo}

share=$(mktemp -d)
trap 'rm -rf "$share"' EXIT
cp "$top"/data/SLAMBO.ANS "$top"/data/SLAMBO.ASC "$top"/data/INSTRUCT.ANS \
   "$top"/data/INSTRUCT.ASC "$top"/data/COMMENT.LST "$build"/gamefiles/COMMENT.DAT "$share"/
"$top"/scripts/slambo-setup.sh --share "$share" --bbs "Vantor Demo BBS" --sysop "Demo Sysop" \
   --level 10 "$demo" >/dev/null

# DOOR.SYS for a local call: port COM0: means no line, the speed is LOCAL.
printf '%s\r\n' \
  COM0: LOCAL 8 1 LOCAL Y N N N "Demo Caller" "Home Town" 555-0100 555-0101 secret \
  100 5 12-21-26 3600 60 GR 25 N 1 1 12-31-99 2 Z 0 0 0 1000 01-01-80 \
  /bbs/ /bbs/gen/ "Demo Sysop" "Demo" "00:00" Y Y Y 7 0 12-21-26 "$(date +%H:%M)" \
  "10:00" 100 0 0 0 "Demo account" 0 0 > "$demo/DOOR.SYS"

cd "$demo"
unset VANTOR_COM1 VANTOR_CONSOLE
exec "$build/slambo" slambo.cfg
