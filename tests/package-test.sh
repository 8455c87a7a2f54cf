#!/bin/sh
# The Debian packages as a sysop and a door author get them: both are made
# from the build (stripped, as for a release; `make package` lints them) and
# installed side by side into a scratch root with dpkg (no file may belong
# to both). From that root the greeting door is
# built with the packaged pkg-config file, and removing libvantor-dev leaves
# the game whole.
#   package-test.sh <build dir> <source dir> <c++ compiler>
set -eu
build=$1
source=$2
cxx=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpack -G DEB -D CPACK_STRIP_FILES=ON --config "$build/CPackConfig.cmake" -B "$work/debs" >/dev/null
game=$(ls "$work"/debs/slambo_*.deb)
dev=$(ls "$work"/debs/libvantor-dev_*.deb)

# A scratch root with an empty package database; the packages' own
# dependencies (libc6, libstdc++) are this machine's, not the root's.
root="$work/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
: >"$root/var/lib/dpkg/status"
dpkg_root() {
  dpkg --root="$root" --log=/dev/null --force-not-root --force-depends --force-script-chrootless "$@"
}
dpkg_root --install "$game" "$dev" >"$work/dpkg" 2>&1 || {
  cat "$work/dpkg"
  echo "slambo and libvantor-dev do not install side by side"
  exit 1
}
for package in slambo libvantor-dev; do
  dpkg_root --status "$package" | grep -q '^Status: install ok installed$' || {
    echo "$package is not installed in the scratch root"; exit 1; }
done

# The door server's units: a socket that starts one door per connection,
# within limits, and a service that runs it as a user of its own, the
# system read-only but for the door folder.
units="$root/usr/lib/systemd/system"
unit_has() {
  grep -qx "$2" "$units/$1" || { echo "$1 lacks the line $2"; exit 1; }
}
unit_has slambo-rlogin.socket 'Accept=yes'
unit_has slambo-rlogin.socket 'MaxConnections=64'
unit_has slambo-rlogin.socket 'MaxConnectionsPerSource=16'
unit_has slambo-rlogin.socket 'ListenStream=127.0.0.1:5513'
unit_has slambo-rlogin@.service 'ExecStart=/usr/bin/slambo --rlogin /etc/slambo/rlogin.cfg'
unit_has slambo-rlogin@.service 'StandardInput=socket'
unit_has slambo-rlogin@.service 'StandardError=journal'
unit_has slambo-rlogin@.service 'DynamicUser=yes'
unit_has slambo-rlogin@.service 'ProtectSystem=strict'
unit_has slambo-rlogin@.service 'StateDirectory=slambo'
unit_has slambo-rlogin@.service 'WorkingDirectory=/var/lib/slambo'
[ -f "$root/usr/share/doc/slambo/examples/rlogin.cfg" ] || { echo "no sample rlogin.cfg"; exit 1; }

# The door author's one line, against the packaged files in the root.
pc=$(find "$root/usr/lib" -name vantor.pc)
[ -n "$pc" ] || { echo "libvantor-dev has no vantor.pc"; exit 1; }
# shellcheck disable=SC2046
"$cxx" -std=c++20 -o "$work/greeting" \
  "$source/examples/greeting/main.cpp" "$source/examples/greeting/greeting.cpp" \
  $(PKG_CONFIG_PATH=$(dirname "$pc") pkg-config --define-variable=prefix="$root/usr" --cflags --libs vantor)
[ -x "$work/greeting" ] || { echo "the greeting door did not build from the package"; exit 1; }

dpkg_root --remove libvantor-dev >/dev/null 2>&1
[ ! -e "$root/usr/include/vantor/core.h" ] || { echo "libvantor-dev left its headers"; exit 1; }
for file in usr/bin/slambo usr/bin/quipvt usr/share/slambo/COMMENT.DAT; do
  [ -e "$root/$file" ] || { echo "removing libvantor-dev took $file"; exit 1; }
done
echo "slambo and libvantor-dev install side by side, and a door builds from the package"
