#!/usr/bin/env bash
# The Windows installer under wine, as a shop would use it, in a prefix of its own made
# under TMPDIR and removed at the end: built by cpack, installed silently, the rights it
# grants on a new donnee\ (icacls), its shortcuts read (target, working folder), a
# customer's sale saved in the shop folder, a second install that keeps that folder's data,
# then the uninstaller, which leaves it in place.
#   installateur_sous_wine.sh WINDOWS_BUILD
set -euo pipefail
windows=$(realpath "${1:?Windows build folder}")
ici=$(dirname "$(realpath "${BASH_SOURCE[0]}")")
wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
[ -x "$wine" ] || { echo "wine introuvable : installer wine64" >&2; exit 1; }
# Exit 77 (skipped) without makensis: no installer to try; in CI a skipped check fails.
if ! command -v makensis >/dev/null; then
  echo "makensis introuvable (paquet nsis) : sauté"
  [ "${CI:-}" != true ] || { echo "ÉCHEC : sauté en intégration continue"; exit 1; }
  exit 77
fi

echo "== Windows : l'installateur (cpack NSIS)"
(cd "$windows" && cpack -G NSIS >/dev/null)
installateur=$(ls "$windows"/boutique-*-Windows.exe)

dossier=$(mktemp -d "${TMPDIR:-/tmp}/boutique-installateur.XXXXXX")
# No menu entries of the host's desktop made from the prefix's shortcuts.
export WINEPREFIX="$dossier/prefixe" WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe=d"
trap '"$wineserver" -k 2>/dev/null || true; rm -rf "$dossier"' EXIT
mkdir "$WINEPREFIX"
"$wine" wineboot -i >/dev/null 2>&1

c=$WINEPREFIX/drive_c
programme="$c/Program Files/boutique"
magasin="$c/ProgramData/boutique"
menu="$c/ProgramData/Microsoft/Windows/Start Menu/Programs/boutique"
reussis=0 echecs=0
verifier() {  # verifier DESCRIPTION COMMANDE...
  if "${@:2}"; then echo "ok : $1"; reussis=$((reussis + 1))
  else echo "ÉCHEC : $1"; echecs=$((echecs + 1)); fi
}
# Runs a Windows program and waits for every process it left (an uninstaller copies itself
# away and runs from there).
lancer() { "$wine" "$@" >/dev/null 2>&1; "$wineserver" -w; }

# icacls played by a helper that writes down each call: wine has no Windows ACLs.
icacls="$c/windows/system32/icacls.exe"
cp "$windows/tests/windows/essai_icacls.exe" "$icacls"
"$wine" reg add 'HKCU\Software\Wine\DllOverrides' /v icacls.exe /d native /f >/dev/null 2>&1
droits_donnee() {  # the machine's users (by SID or name) may modify the new donnee\ and all in it
  grep -iE '[" ]C:\\ProgramData\\boutique\\donnee\\?"? .*/grant(:r)? (\*S-1-5-32-545|(BUILTIN\\)?(Users|Utilisateurs)):\(OI\)\(CI\)\(?M\)?( |$)' \
    "$icacls.journal" >/dev/null 2>&1 || { echo "icacls appelé ainsi :"; cat "$icacls.journal" 2>/dev/null; false; }
}

lancer "$installateur" /S
verifier "donnee\\ neuf : modifiable par les utilisateurs de la machine (icacls)" droits_donnee
verifier "programme installé" test -f "$programme/boutique.exe"
for f in comptoir.cmd guide_windows.txt README.md LICENSE Uninstall.exe; do
  verifier "$f installé" test -f "$programme/$f"
done
for f in articles.txt client.txt mdp.txt; do
  verifier "donnee\\$f copié dans le dossier du magasin" \
    cmp -s "$ici/../../exemple/donnee/$f" "$magasin/donnee/$f"
done

raccourci() {  # raccourci NOM CIBLE: target and working folder of a Start menu shortcut
  local lu
  lu=$(perl "$ici/lire_raccourci.pl" "$menu/$1.lnk" 2>&1) || lu="illisible : $lu"
  verifier "raccourci $1 : cible $2" grep -qxF "cible=$2" <<<"$lu"
  verifier "raccourci $1 : démarre dans le dossier du magasin" \
    grep -qxF 'dossier=C:\ProgramData\boutique' <<<"$lu"
  grep -q . <<<"$lu" || echo "$1.lnk : rien de lisible"
}
raccourci Boutique 'C:\Program Files\boutique\boutique.exe'
raccourci Comptoir 'C:\Program Files\boutique\comptoir.cmd'
verifier "raccourci Désinstaller : cible Uninstall.exe" \
  grep -qxF 'cible=C:\Program Files\boutique\Uninstall.exe' \
  <<<"$(perl "$ici/lire_raccourci.pl" "$menu/Désinstaller.lnk" 2>&1)"
# What a person reads in Notepad: a byte order mark, then CRLF on every line.
bom_crlf() {
  [ "$(head -c 3 "$1" | od -An -tx1 | tr -d ' ')" = efbbbf ] \
    && [ "$(grep -c $'\r$' "$1")" = "$(tr -cd '\n' <"$1" | wc -c)" ]
}
for f in guide_windows.txt README.md LICENSE; do
  verifier "$f installé avec marque d'ordre et CRLF" bom_crlf "$programme/$f"
done

# The uninstaller's pages, as their strings: French, saying that the shop folder stays.
textes=$(bash "$ici/textes_nsis.sh" "$programme/Uninstall.exe")
for t in "Désinstallation terminée" "Le dossier du magasin est gardé" "\boutique\donnee"; do
  verifier "désinstallateur : « $t »" grep -qaF -- "$t" <<<"$textes"
done
for t in "Uninstallation Complete" "Nullsoft Install System"; do
  verifier "désinstallateur : pas de « $t »" eval '! grep -qaF -- "$t" <<<"$textes"'
done

echo "-- une vente dans le dossier du magasin (client 101, deux articles 1001)"
origine=$(cat "$magasin/donnee/client.txt")
sortie=$(cd "$magasin" && printf '2\n101\n0\n1000\n1000\n3\n1001\n2\n9\n' \
  | "$wine" "$programme/boutique.exe" 2>&1)
verifier "la vente se termine" grep -q "Au revoir !" <<<"$sortie"
verifier "pas d'attente d'Entrée quand la sortie est redirigée" \
  eval '! grep -q "Appuyez sur Entrée" <<<"$sortie"'
verifier "cagnotte du 101 enregistrée dans le dossier du magasin" \
  grep -qx "101 13.16 0" "$magasin/donnee/client.txt"
verifier "client.txt.bak garde la version d'avant" \
  test "$(cat "$magasin/donnee/client.txt.bak" 2>/dev/null)" = "$origine"
cp "$magasin/donnee/client.txt" "$dossier/apres_vente.txt"

lancer "$installateur" /S
verifier "une deuxième installation garde les données" \
  cmp -s "$dossier/apres_vente.txt" "$magasin/donnee/client.txt"
verifier "une deuxième installation garde le .bak" test -f "$magasin/donnee/client.txt.bak"
verifier "une deuxième installation laisse les droits de donnee\\ tels quels" \
  test "$( { wc -l <"$icacls.journal"; } 2>/dev/null)" = 1

lancer "$programme/Uninstall.exe" /S
verifier "désinstallé : programme retiré" test ! -e "$programme/boutique.exe"
verifier "désinstallé : comptoir.cmd retiré" test ! -e "$programme/comptoir.cmd"
verifier "désinstallé : raccourcis retirés" test ! -e "$menu/Boutique.lnk"
verifier "désinstallé : dossier du magasin gardé" \
  cmp -s "$dossier/apres_vente.txt" "$magasin/donnee/client.txt"
verifier "désinstallé : mdp.txt gardé" test -f "$magasin/donnee/mdp.txt"

echo "installateur: $reussis passed, $echecs failed"
[ "$echecs" = 0 ]
