#!/bin/sh
# The example doors built as a door author builds them: the framework is
# installed into a staging prefix with `cmake --install`, then examples/ is
# configured out of this tree with find_package(Vantor), and the greeting
# door is built once more with one c++ command line from the pkg-config file.
# The greeting door's own tests run in the examples' build.
# The end-to-end test of the examples plays what this leaves in <out>.
#   examples-build.sh <build dir> <source dir> <out dir> <c++ compiler> [extra flags]
set -eu
build=$1
source=$2
out=$3
cxx=$4
extra=${5:-}
flags="-Wall -Wextra -Wpedantic -Wshadow -Wconversion -Werror $extra"

rm -rf "$out"
mkdir -p "$out"
stage="$out/stage"
cmake --install "$build" --prefix "$stage" >/dev/null
# One include root: every header in include/vantor/, none in a folder of
# its own, and no header private to a library among them.
for header in vantor platform platform-testing dropfiles core console bulletin testing; do
  [ -f "$stage/include/vantor/$header.h" ] || { echo "not installed: include/vantor/$header.h"; exit 1; }
done
[ -z "$(find "$stage/include/vantor" -mindepth 1 -type d)" ] || {
  echo "a folder was installed under include/vantor"; exit 1; }
for header in platform-internal.h serial-line.h line-layout.h; do
  [ ! -e "$stage/include/vantor/$header" ] || { echo "an internal header was installed: $header"; exit 1; }
done

# CMake: the examples' own project, seeing nothing of this tree but the stage.
cmake -S "$source/examples" -B "$out/cmake" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_PREFIX_PATH="$stage" -DCMAKE_CXX_FLAGS="$flags" >/dev/null
cmake --build "$out/cmake" >/dev/null
# The greeting door's own tests, on the framework's memory line and test clock.
ctest --test-dir "$out/cmake" --output-on-failure >"$out/door-tests.log" 2>&1 || {
  cat "$out/door-tests.log"; echo "the greeting door's tests failed"; exit 1; }
grep -q "100% tests passed, 0 tests failed out of 1" "$out/door-tests.log" || {
  cat "$out/door-tests.log"; echo "the greeting door's tests did not run"; exit 1; }

# pkg-config: the greeting door in one command line.
pc=$(find "$stage" -name vantor.pc)
[ -n "$pc" ] || { echo "vantor.pc not installed"; exit 1; }
mkdir -p "$out/pkg-config"
# shellcheck disable=SC2046,SC2086
"$cxx" -std=c++20 $flags -o "$out/pkg-config/greeting" \
  "$source/examples/greeting/main.cpp" "$source/examples/greeting/greeting.cpp" \
  $(PKG_CONFIG_PATH=$(dirname "$pc") pkg-config --cflags --libs vantor)

# A door's own names beside the framework's: `door`, `events`, `input` and
# `Cell` at file scope compile, and stay apart from vantor's when it runs.
# shellcheck disable=SC2046,SC2086
"$cxx" -std=c++20 $flags -o "$out/pkg-config/door-names" "$source/tests/door-names/door-names.cpp" \
  $(PKG_CONFIG_PATH=$(dirname "$pc") pkg-config --cflags --libs vantor)
"$out/pkg-config/door-names" || { echo "a door's names and the framework's met"; exit 1; }
# The test switches are <vantor/testing.h>'s: the umbrella header alone
# does not reach them.
switch="$source/tests/door-names/test-switch.cpp"
# shellcheck disable=SC2046,SC2086
"$cxx" -std=c++20 $flags -DWITH_TESTING -fsyntax-only "$switch" \
  $(PKG_CONFIG_PATH=$(dirname "$pc") pkg-config --cflags vantor) || {
  echo "<vantor/testing.h> does not declare the test switches"; exit 1; }
# shellcheck disable=SC2046,SC2086
if "$cxx" -std=c++20 $flags -fsyntax-only "$switch" \
  $(PKG_CONFIG_PATH=$(dirname "$pc") pkg-config --cflags vantor) >"$out/switch.log" 2>&1; then
  echo "<vantor/vantor.h> alone reaches the test switches"; exit 1
fi
grep -q "SerialUseMemoryLine" "$out/switch.log" || { cat "$out/switch.log"; exit 1; }

for door in cmake/greeting/greeting cmake/hi-lo/hi-lo pkg-config/greeting; do
  [ -x "$out/$door" ] || { echo "not built: $door"; exit 1; }
done
echo "example doors built against the staged install in $out"
