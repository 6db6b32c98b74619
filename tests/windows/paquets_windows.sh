#!/usr/bin/env bash
# What the Windows packages give a shop, read without wine: the zip's text files as Notepad
# wants them (UTF-8 with a byte order mark, CRLF; the counter loop CRLF without a mark), no
# placeholder nor Linux manual left, a guide naming every Start menu shortcut; and an
# installer that speaks French alone, has no components page, and whose last page gives the
# shop folder, the demonstration password and the menu choice that changes it.
#   paquets_windows.sh SOURCES WINDOWS_BUILD     (exit 77: no makensis, outside CI)
set -euo pipefail
sources=$(realpath "${1:?sources}")
windows=$(realpath "${2:?Windows build folder}")
ici=$(dirname "$(realpath "${BASH_SOURCE[0]}")")
sauter() {  # In CI a check skipped for a missing tool fails the run.
  echo "$1 : sauté"
  if [ "${CI:-}" = true ]; then echo "ÉCHEC : sauté en intégration continue"; exit 1; fi
  exit 77
}
command -v makensis >/dev/null || sauter "makensis introuvable (paquet nsis)"

tmp=$(mktemp -d "${TMPDIR:-/tmp}/boutique-paquets-windows.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
(cd "$windows" && rm -f boutique-*-Windows.zip boutique-*-Windows.exe && cpack >"$tmp/cpack.log" 2>&1) \
  || { cat "$tmp/cpack.log"; exit 1; }
zip=$(ls "$windows"/boutique-*-Windows.zip)
installateur=$(ls "$windows"/boutique-*-Windows.exe)
nom=$(basename "$installateur" .exe)

reussis=0 echecs=0
verifier() {  # verifier DESCRIPTION COMMANDE...
  if "${@:2}"; then reussis=$((reussis + 1))
  else echo "ÉCHEC : $1"; echecs=$((echecs + 1)); fi
}

echo "== le zip"
(cd "$tmp" && cmake -E tar xf "$zip")
z=$tmp/boutique
bom_crlf() {  # FILE [BOM]: CRLF on every line, and the mark when BOM is "bom"
  local debut
  debut=$(head -c 3 "$1" | od -An -tx1 | tr -d ' ')
  if [ "${2:-}" = bom ]; then [ "$debut" = efbbbf ] || return 1
  else [ "$debut" != efbbbf ] || return 1; fi
  # Every LF follows a CR, and there is at least one line.
  [ "$(tr -cd '\n' <"$1" | wc -c)" -gt 0 ] \
    && [ "$(tr -cd '\n' <"$1" | wc -c)" = "$(grep -c $'\r$' "$1")" ]
}
for f in guide_windows.txt README.md LICENSE; do
  verifier "$f : UTF-8 avec marque d'ordre, fins de ligne CRLF" bom_crlf "$z/$f" bom
done
verifier "comptoir.cmd : CRLF, sans marque (cmd.exe la lirait comme une commande)" \
  bom_crlf "$z/comptoir.cmd"
verifier "README.md : le texte du dépôt, aux fins de ligne près" \
  cmp -s <(tail -c +4 "$z/README.md" | tr -d '\r') "$sources/README.md"
verifier "pas de manuel Linux dans le zip" test ! -e "$z/boutique.txt"
verifier "le guide ne garde aucun « VERSION » ni « @…@ »" \
  eval '! grep -qE "VERSION|@[A-Z_]+@" "$z/guide_windows.txt"'
verifier "le guide nomme l'installateur" \
  grep -qF "$nom.exe" "$z/guide_windows.txt"
verifier "le guide nomme le zip" grep -qF "$nom.zip" "$z/guide_windows.txt"
# The shortcuts are those the installer makes (cmake/installateur_windows.cmake).
raccourcis=$(grep -o 'CreateShortCut "\$SMPROGRAMS\\\$STARTMENU_FOLDER\\[^"]*\.lnk' \
               "$sources/cmake/installateur_windows.cmake" | sed 's/.*\\//; s/\.lnk$//')
verifier "des raccourcis lus dans l'installateur" test "$(wc -l <<<"$raccourcis")" -ge 4
while IFS= read -r r; do
  verifier "le guide nomme le raccourci « $r »" grep -qF "« $r »" "$z/guide_windows.txt"
done <<<"$raccourcis"

echo "== l'installateur ($(basename "$installateur"))"
bash "$ici/textes_nsis.sh" "$installateur" >"$tmp/textes"
present() { grep -qaF -- "$1" "$tmp/textes"; }
absent() { ! grep -qaF -- "$1" "$tmp/textes"; }
# Strings of NSIS's own English and French pages, and of this project's last page.
for t in "Choose Install Location" "&Next >" "Choose Components" "Nullsoft Install System" \
         "Choisissez les composants"; do
  verifier "pas de « $t »" absent "$t"
done
for t in "Choisissez le dossier d'installation" "&Suivant >" "\\boutique\\donnee" \
         "Mot de passe du responsable : boutique" "choix 11 du menu responsable" \
         "Ouvrir le guide du magasin"; do
  verifier "« $t »" present "$t"
done

echo "paquets Windows : $reussis passed, $echecs failed"
[ "$echecs" = 0 ]
