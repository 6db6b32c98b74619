#!/usr/bin/env bash
# The same sources give the same bytes: the sources copied to two folders of different
# names and lengths, each built one after the other with nothing set, in the shop's static
# build and in the README's package build; program, .deb and .tar.gz compared byte for byte.
#   reproductible.sh SOURCES CMAKE CPACK     (exit 77 = skipped without dpkg-deb or git)
set -euo pipefail
sources=$1
cmake_bin=$2
cpack_bin=$3
command -v dpkg-deb >/dev/null || { echo "dpkg-deb absent"; exit 77; }
git -C "$sources" rev-parse --git-dir >/dev/null 2>&1 || { echo "sources hors de git"; exit 77; }
tmp=$(mktemp -d "${TMPDIR:-/tmp}/boutique-reproductible.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
echouer() { echo "ÉCHEC : $*" >&2; exit 1; }

. "$(dirname "${BASH_SOURCE[0]}")/commun.sh"
copier_sources "$sources" "$tmp/a"
copier_sources "$sources" "$tmp/un/chemin/bien/plus/long"
unset SOURCE_DATE_EPOCH CXXFLAGS CPPFLAGS LDFLAGS

construire() {  # SOURCES BUILD [OPTIONS...]
  local s=$1 b=$2
  shift 2
  "$cmake_bin" -S "$s" -B "$b" -DBOUTIQUE_TESTS=OFF "$@" >"$b.log" 2>&1 \
    && "$cmake_bin" --build "$b" -j4 >>"$b.log" 2>&1 \
    && (cd "$b" && "$cpack_bin" >>"$b.log" 2>&1) \
    || { cat "$b.log"; echouer "construction dans $b"; }
}
for config in statique paquet; do
  options=()
  [ "$config" = paquet ] && options=(-DCMAKE_BUILD_TYPE=Release -DBOUTIQUE_STATIQUE=OFF)
  construire "$tmp/a" "$tmp/a/build-$config" "${options[@]}"
  # A later second: what the packages would take from the clock shows.
  sleep 1
  construire "$tmp/un/chemin/bien/plus/long" "$tmp/construction-$config" "${options[@]}"
  for f in boutique "boutique_*.deb" "boutique-*.tar.gz"; do
    un=$(ls "$tmp/a/build-$config"/$f) || echouer "$config : pas de $f"
    deux=$(ls "$tmp/construction-$config"/$f) || echouer "$config : pas de $f"
    cmp "$un" "$deux" || echouer "$config : $f diffère selon le dossier des sources ou l'heure"
  done
done
echo "programme et paquets identiques octet pour octet"
