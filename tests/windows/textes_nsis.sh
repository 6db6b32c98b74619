#!/usr/bin/env bash
# The strings of an NSIS installer or uninstaller, as its pages show them, one a line: its
# header, which follows "NullsoftInst" and two lengths, LZMA-compressed alone (4 bytes of
# size first) or with the files, its strings in UTF-16. Variables show as other characters.
#   textes_nsis.sh EXE
set -euo pipefail
exe=${1:?installer}
position=$(LC_ALL=C grep -obUa NullsoftInst "$exe" | head -1 | cut -d: -f1)
[ -n "$position" ] || { echo "$exe : pas un installateur NSIS" >&2; exit 1; }
lzma_brut() {  # OFFSET: a raw LZMA stream after its 5 bytes of properties
  local p d
  p=$(od -An -tu1 -j "$1" -N1 "$exe" | tr -d ' ')
  d=$(od -An -tu4 -j $(($1 + 1)) -N4 "$exe" | tr -d ' ')
  [ "$p" -lt 225 ] && [ "$d" -le 67108864 ] || return 0
  # The stream has no end that xz knows: what it gave before complaining is the header.
  tail -c +$(($1 + 6)) "$exe" \
    | xz -dc --format=raw --lzma1=lc=$((p % 9)),lp=$((p / 9 % 5)),pb=$((p / 45)),dict="$d" \
      2>/dev/null || true
}
debut=$((position + 12 + 8))
{ lzma_brut "$debut"; lzma_brut $((debut + 4)); } | iconv -f UTF-16LE -t UTF-8 -c | tr -s '\0' '\n'
