#!/bin/sh
# Installs the build into a staging directory as a package would, makes a
# door directory with the installed slambo-setup, starts the installed door
# for a local caller and ends it the way a BBS does (SIGTERM): the door must
# leave in order, with the play logged and the drop file written back.
set -eu
build=$1
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

DESTDIR="$stage" cmake --install "$build" --prefix /usr >/dev/null
bin="$stage/usr/bin"
for file in slambo quipvt slambo-setup; do
  [ -x "$bin/$file" ] || { echo "not installed: $file"; exit 1; }
done

"$bin/slambo-setup" --demo --bbs "Staged BBS" "$stage/door" >/dev/null
cd "$stage/door"
"$bin/slambo" --local slambo.cfg </dev/null >/dev/null 2>&1 &
pid=$!
sleep 1
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || { echo "slambo ended with status $status"; exit 1; }
grep -q '"Demo Caller",1,' SLAMBO.LOG || { echo "the play was not logged"; exit 1; }
sed -n 10p DOOR.SYS | grep -q "^Demo Caller.$" || { echo "DOOR.SYS not written back"; exit 1; }
echo "installed door ran and left in order"
