#!/bin/sh
# Installs the Debian packages the build and the tests need, when missing:
# the compiler and build tools, pkg-config (the tests build an example door
# with it), GoogleTest, for the Debian packages that
# `make test` builds and checks, dpkg-dev (dpkg-shlibdeps), file, man-db and
# lintian, libvterm-dev (the terminal model the tests judge screens with),
# clang-14 with its runtime libraries for the fuzz targets of fuzz/ that
# `make test` runs, and systemd for systemd-socket-activate, which starts
# the door server for the end-to-end tests as the socket unit does.
set -eu
need=""
for pkg in cmake ninja-build g++ make pkg-config libgtest-dev libgmock-dev libvterm-dev dpkg-dev file man-db lintian \
  clang-14 libclang-rt-14-dev systemd; do
  dpkg -s "$pkg" >/dev/null 2>&1 || need="$need $pkg"
done
[ -n "$need" ] || exit 0
echo "Installing the Debian packages:$need"
if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
$SUDO apt-get update -q
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q $need
