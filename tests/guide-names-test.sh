#!/bin/sh
# The door author's guide against the installed headers: every procedure
# its reference names (a `Name(` in the reference's tables) and every
# record member it names there (`door.topTenTitle`) is declared in one of
# the headers, and each of those procedures has a contract comment above
# its declaration (a comment in the block of declarations it stands in).
#   guide-names-test.sh <guide.md> <header>...
set -eu
guide=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

sed -n '/^## Procedure reference/,$p' "$guide" | grep '^|' >"$work/reference"
[ -s "$work/reference" ] || { echo "$guide has no procedure reference"; exit 1; }
# The backticked spans of the tables, then the names in them.
grep -o '`[^`]*`' "$work/reference" | tr -d '`' >"$work/spans"
grep -o '\b[A-Z][A-Za-z0-9]*(' "$work/spans" | tr -d '(' | sort -u >"$work/procedures"
grep -o '\b\(door\|caller\|input\|display\|timing\|topTen\|events\|chat\)\.[a-zA-Z0-9]*' "$work/spans" |
  sed 's/.*\.//' | sort -u >"$work/members"
[ -s "$work/procedures" ] || { echo "no procedure names found in the reference"; exit 1; }

cat "$@" >"$work/headers"
failed=0
while read -r name; do
  # The declaration, and whether its block of declarations has a comment.
  found=$(awk -v name="$name" '
    /^[ \t]*$/ { commented = 0; next }
    /^[ \t]*\/\// { commented = 1; next }
    {
      if (match($0, "(^|[^A-Za-z0-9_.])" name "\\(") && $0 !~ /^[ \t]*(return|ShowFormatted|ShowText)/) {
        print (commented ? "documented" : "bare")
        exit
      }
    }' "$work/headers")
  case $found in
  documented) ;;
  bare) echo "the guide names $name, whose declaration has no contract comment"; failed=1 ;;
  *) echo "the guide names $name, which no header declares"; failed=1 ;;
  esac
done <"$work/procedures"
while read -r member; do
  grep -q "[ *]$member\( =\|;\|\[\)" "$work/headers" || {
    echo "the guide names the member $member, which no header declares"; failed=1; }
done <"$work/members"
[ "$failed" -eq 0 ] || exit 1
echo "$(wc -l <"$work/procedures") procedures and $(wc -l <"$work/members") members of the guide declared"
