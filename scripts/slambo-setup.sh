#!/bin/sh
# slambo-setup: makes a door directory for Super Slambo in one step.
#
#   slambo-setup [options] DIR
#     --node N        write slambo<N>.cfg for node N (default: slambo.cfg)
#     --dropfile P    the drop file the BBS writes for this node (default DOOR.SYS)
#     --bbs NAME      the BBS name shown to callers (default "My BBS")
#     --sysop "F L"   the sysop's first and last name (default "Sysop Unknown")
#     --level N       the lowest security level that may play (default 10)
#     --share DIR     where the game files are (default: the installed ones)
#     --demo          also write a DOOR.SYS for a local caller (the sysop at
#                     the console), so that `slambo --local slambo.cfg` in DIR plays
#
# The game files are copied only when DIR does not have them yet, so running
# it again for another node keeps the sysop's own COMMENT.DAT and screens.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
share="$here/../share/slambo"
node=""
dropfile="DOOR.SYS"
bbs="My BBS"
sysop="Sysop Unknown"
level=10
demo=""

usage() {
  sed -n '3,15p' "$0" | sed 's/^# \{0,1\}//'
  exit 2
}

while [ $# -gt 0 ]; do
  case "$1" in
    --node) node=$2; shift 2 ;;
    --dropfile) dropfile=$2; shift 2 ;;
    --bbs) bbs=$2; shift 2 ;;
    --sysop) sysop=$2; shift 2 ;;
    --level) level=$2; shift 2 ;;
    --share) share=$2; shift 2 ;;
    --demo) demo=1; shift ;;
    -h|--help) usage ;;
    --) shift; break ;;
    -*) echo "slambo-setup: unknown option $1" >&2; usage ;;
    *) break ;;
  esac
done
[ $# -eq 1 ] || usage
dir=$1

for file in SLAMBO.ANS SLAMBO.ASC INSTRUCT.ANS INSTRUCT.ASC COMMENT.DAT COMMENT.LST; do
  [ -f "$share/$file" ] || { echo "slambo-setup: $share/$file is missing" >&2; exit 1; }
done

mkdir -p "$dir"
for file in SLAMBO.ANS SLAMBO.ASC INSTRUCT.ANS INSTRUCT.ASC COMMENT.DAT COMMENT.LST; do
  [ -e "$dir/$file" ] || cp "$share/$file" "$dir/$file"
done

first=${sysop%% *}
last=${sysop#* }
[ "$last" = "$sysop" ] && last=""
config="$dir/slambo${node}.cfg"
# The configuration file is ten lines, CR LF ended: the drop file, the BBS
# name, the sysop's first and last name, the two lists of champions, whether
# plays are logged, a number the game ignores, the lowest security level that
# may play, and whether the hold prompt offers logging off.
printf '%s\r\n' "$dropfile" "$bbs" "$first" "$last" CHAMPS.ANS CHAMPS.ASC Y 0 "$level" Y > "$config"
echo "slambo-setup: $config written; the door directory is $dir"

if [ -n "$demo" ]; then
  # DOOR.SYS for a local call: port COM0: means no line, the speed is LOCAL.
  printf '%s\r\n' \
    COM0: LOCAL 8 1 LOCAL Y N N N "Demo Caller" "Home Town" 555-0100 555-0101 demo \
    100 5 12-21-26 3600 60 GR 25 N 1 1 12-31-99 2 Z 0 0 0 1000 01-01-80 \
    /bbs/ /bbs/gen/ "$sysop" "" "00:00" Y Y Y 7 0 12-21-26 "$(date +%H:%M)" \
    "10:00" 100 0 0 0 "Demo account" 0 0 > "$dir/DOOR.SYS"
  echo "slambo-setup: a local game starts with: cd $dir && slambo --local $(basename "$config")"
fi
