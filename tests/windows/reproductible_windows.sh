#!/usr/bin/env bash
# The same sources give the same Windows bytes: the sources copied to two folders of
# different names and lengths, each cross-built one after the other with nothing set;
# boutique.exe, the zip and the installer compared byte for byte.
#   reproductible_windows.sh SOURCES   (exit 77: no makensis, mingw-w64 or git, outside CI)
set -euo pipefail
sources=$(realpath "${1:?sources}")
sauter() {  # In CI a check skipped for a missing tool fails the run.
  echo "$1 : sauté"
  if [ "${CI:-}" = true ]; then echo "ÉCHEC : sauté en intégration continue"; exit 1; fi
  exit 77
}
command -v makensis >/dev/null || sauter "makensis introuvable (paquet nsis)"
command -v x86_64-w64-mingw32-g++-posix >/dev/null \
  || sauter "mingw-w64 introuvable (paquet g++-mingw-w64-x86-64-posix)"
git -C "$sources" rev-parse --git-dir >/dev/null 2>&1 || sauter "sources hors de git"
tmp=$(mktemp -d "${TMPDIR:-/tmp}/boutique-reproductible-windows.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
echouer() { echo "ÉCHEC : $*" >&2; exit 1; }

. "$sources/tests/installation/commun.sh"
copier_sources "$sources" "$tmp/a"
copier_sources "$sources" "$tmp/un/chemin/bien/plus/long"
unset SOURCE_DATE_EPOCH CXXFLAGS CPPFLAGS LDFLAGS

construire() {  # SOURCES BUILD
  cmake -S "$1" -B "$2" -DCMAKE_TOOLCHAIN_FILE="$1/cmake/mingw-w64-x86_64.cmake" \
        -DBOUTIQUE_TESTS=OFF -DBOUTIQUE_WERROR=ON >"$2.log" 2>&1 \
    && cmake --build "$2" -j4 >>"$2.log" 2>&1 \
    && (cd "$2" && cpack >>"$2.log" 2>&1) \
    || { cat "$2.log"; echouer "construction dans $2"; }
}
construire "$tmp/a" "$tmp/a/build-windows"
# A later second: what the packages would take from the clock shows.
sleep 1
construire "$tmp/un/chemin/bien/plus/long" "$tmp/construction"
for f in boutique.exe "boutique-*-Windows.zip" "boutique-*-Windows.exe"; do
  un=$(ls "$tmp/a/build-windows"/$f) || echouer "pas de $f"
  deux=$(ls "$tmp/construction"/$f) || echouer "pas de $f"
  cmp "$un" "$deux" || echouer "$f diffère selon le dossier des sources ou l'heure"
done
echo "boutique.exe, zip et installateur identiques octet pour octet"
