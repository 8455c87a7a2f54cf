#!/bin/sh
# The framework's libraries as the linker sees them, from their static
# archives (nm), lowest first: platform, dropfiles, vantor, bulletin.
#   library-symbols-test.sh tree  <nm> <library.a>...
#     The libraries form a tree: no library leaves a symbol for one above it
#     to define (a call up the tree, which links only because the door links
#     them all).
#   library-symbols-test.sh names <nm> <library.a>...
#     Every symbol a library defines for others is in namespace vantor, so a
#     door's own names never meet the framework's at link time. The C++
#     library's template code and the sanitizers' symbols are theirs.
set -eu
mode=$1
nm=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

count=0
for library in "$@"; do
  count=$((count + 1))
  basename "$library" >"$work/name$count"
  "$nm" -g --defined-only "$library" | awk 'NF == 3 { print $3 }' | sort -u >"$work/defined$count"
  "$nm" -u "$library" | awk 'NF == 2 && $1 == "U" { print $2 }' | sort -u >"$work/undefined$count"
done

failed=0
case $mode in
tree)
  level=1
  while [ "$level" -lt "$count" ]; do
    : >"$work/below"
    : >"$work/above"
    k=1
    while [ "$k" -le "$count" ]; do
      if [ "$k" -le "$level" ]; then
        cat "$work/defined$k" >>"$work/below"
      else
        cat "$work/defined$k" >>"$work/above"
      fi
      k=$((k + 1))
    done
    sort -u -o "$work/below" "$work/below"
    sort -u -o "$work/above" "$work/above"
    comm -23 "$work/undefined$level" "$work/below" | comm -12 - "$work/above" >"$work/up"
    if [ -s "$work/up" ]; then
      echo "$(cat "$work/name$level") uses what a library above it defines:"
      c++filt <"$work/up" | sed 's/^/  /'
      failed=1
    fi
    level=$((level + 1))
  done
  ;;
names)
  k=1
  while [ "$k" -le "$count" ]; do
    # A mangled name's first component, after the prefixes of special names
    # (typeinfo, vtable, guard variable, thunk), a function's local statics,
    # a nested name's "N" and its qualifiers: "6vantor" is ours, "St" and
    # the C++ library's own namespaces are the compiler's; any other source
    # name, an operator of the global namespace (but new and delete, which
    # only the global namespace may have, such as the C++ library's inline
    # placement forms a debug build emits), or an unmangled name other than
    # the toolchain's (__...) is outside namespace vantor.
    awk '
      !/^_Z/ { if ($0 !~ /^(__|DW\.ref\.|\.)/) print; next }
      {
        s = substr($0, 3)
        sub(/^(T[ISVT]|GV|GR|Th[n0-9]*_|Tv[n0-9_]*_|Tc[hv0-9n_]*_)/, "", s)
        sub(/^Z/, "", s)
        sub(/^N/, "", s)
        sub(/^[rVKRO]+/, "", s)
        if (s ~ /^[0-9]/ && s !~ /^(6vantor|9__gnu_cxx|10__cxxabiv1|12_GLOBAL__N_1)/) print
        else if (s ~ /^(eq|ne|lt|gt|le|ge|ls|rs|pl|mi|ml|dv|co|cv|ix|cl|aS)/) print
      }' "$work/defined$k" >"$work/outside"
    if [ -s "$work/outside" ]; then
      echo "$(cat "$work/name$k") defines names outside namespace vantor:"
      c++filt <"$work/outside" | sed 's/^/  /'
      failed=1
    fi
    k=$((k + 1))
  done
  ;;
*)
  echo "usage: library-symbols-test.sh tree|names <nm> <library.a>..."
  exit 2
  ;;
esac
[ "$failed" -eq 0 ] || exit 1
echo "$mode: $count libraries in order"
