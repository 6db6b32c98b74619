#!/usr/bin/env bash
# A sale saved on a full disk, under wine: the shop folder on a small tmpfs filled up, once
# with no block left (the temporary is made, then its write fails) and once with no inode
# left (nothing can be made). The run tells the full disk in the words Linux uses, in the
# "fopen" line and in the failure line, ends with 1, and leaves donnee\ as it was: no
# temporary, no lock file, client.txt untouched. Own prefix under TMPDIR.
#   disque_plein_sous_wine.sh WINDOWS_BUILD     (exit 77: not root, so no tmpfs to mount)
set -u
windows=$(realpath "${1:?Windows build folder}")
ici=$(dirname "$(realpath "${BASH_SOURCE[0]}")")
wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
[ -x "$wine" ] || { echo "wine introuvable : installer wine64" >&2; exit 1; }
[ "$(id -u)" = 0 ] || { echo "il faut être root pour monter un tmpfs : disque plein sauté"; exit 77; }

travail=$(mktemp -d "${TMPDIR:-/tmp}/boutique-plein.XXXXXX")
magasin=$travail/magasin
export WINEPREFIX="$travail/prefixe" WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe=d"
trap '"$wineserver" -k 2>/dev/null; umount "$magasin" 2>/dev/null; rm -rf "$travail"' EXIT
# Stopped by ctest's timeout, it still unmounts what it mounted.
trap 'exit 143' TERM
mkdir "$WINEPREFIX" "$magasin"
"$wine" wineboot -i >/dev/null 2>&1
# Customer 101 buys two 1001: the pot changes, so client.txt must be written.
printf '2\n101\n0\n1000\n1000\n3\n1001\n2\n9\n' >"$travail/entree"

reussis=0 echecs=0
verifier() {  # verifier DESCRIPTION COMMANDE...
  if "${@:2}"; then echo "ok : $1"; reussis=$((reussis + 1))
  else echo "ÉCHEC : $1"; echecs=$((echecs + 1)); fi
}

remplir_blocs() { dd if=/dev/zero of="$magasin/remplissage" bs=4k 2>/dev/null; true; }
remplir_inodes() {
  mkdir "$magasin/bouche"
  for i in $(seq 1000); do { : >"$magasin/bouche/$i"; } 2>/dev/null || break; done
}

# cas NOM MOUNT_OPTIONS FILL
cas() {
  local nom=$1 avant=$echecs
  mount -t tmpfs -o "$2" boutique-plein "$magasin" || { echo "mount refusé : sauté"; exit 77; }
  cp -r "$ici/../../exemple/donnee" "$magasin/"
  "$3"
  (cd "$magasin" && exec timeout 60 "$wine" "$windows/boutique.exe") <"$travail/entree" \
    2>"$travail/erreur" | head -c 1048576 >"$travail/sortie"
  local statut=${PIPESTATUS[0]}
  local erreur
  erreur=$(head -c 65536 "$travail/erreur")
  verifier "$nom : la vente va jusqu'au bout" grep -q "Au revoir !" "$travail/sortie"
  verifier "$nom : statut 1" test "$statut" = 1
  verifier "$nom : « fopen: No space left on device »" \
    grep -qx "fopen: No space left on device" <<<"$erreur"
  verifier "$nom : la ligne d'échec dit le disque plein" \
    grep -q "^Échec de l'enregistrement de donnee/client.txt (No space left on device) : " \
    <<<"$erreur"
  verifier "$nom : jamais « Input/output error »" eval '! grep -q "Input/output error" <<<"$erreur"'
  verifier "$nom : pas de temporaire ni de verrou laissé dans donnee" \
    test "$(ls -A "$magasin/donnee" | tr '\n' ' ')" = "articles.txt client.txt mdp.txt "
  verifier "$nom : client.txt tel qu'avant" cmp -s "$ici/../../exemple/donnee/client.txt" \
    "$magasin/donnee/client.txt"
  [ "$echecs" = "$avant" ] || { echo "erreur :"; echo "$erreur"; ls -A "$magasin/donnee"; }
  # The shop folder may be busy until wine lets go of it.
  umount "$magasin" 2>/dev/null || { "$wineserver" -w; umount "$magasin"; }
}

cas "plus un bloc" size=64k remplir_blocs
cas "plus un inode" size=1m,nr_inodes=16 remplir_inodes

echo "disque plein: $reussis passed, $echecs failed"
[ "$echecs" = 0 ]
