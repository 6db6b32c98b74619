#!/usr/bin/env bash
# Installs the build tree into a temporary prefix, then as a package would (DESTDIR and an
# absolute prefix), and runs the installed program on a copy of the installed sample data.
set -euo pipefail
cmake_bin=$1
construction=$2
ici=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

echouer() { echo "ÉCHEC : $*" >&2; exit 1; }

# The tree under one prefix: the program and the counter loop, the compressed manual (also
# under the loop's name), sample files readable by all like anything under share/.
verifier_arbre() {
  local racine=$1
  [ -x "$racine/bin/boutique" ] || echouer "$racine/bin/boutique absent"
  [ -x "$racine/bin/boutique-comptoir" ] || echouer "$racine/bin/boutique-comptoir absent"
  [ -f "$racine/share/man/man1/boutique.1.gz" ] || echouer "page de manuel absente"
  [ "$(readlink "$racine/share/man/man1/boutique-comptoir.1.gz")" = boutique.1.gz ] \
    || echouer "man boutique-comptoir ne mène pas à boutique(1)"
  local d=$racine/share/boutique/exemple/donnee
  for f in articles.txt client.txt mdp.txt; do
    [ -f "$d/$f" ] || echouer "$d/$f absent"
    [ "$(stat -c %a "$d/$f")" = 644 ] || echouer "$f en $(stat -c %a "$d/$f")"
  done
}

"$cmake_bin" --install "$construction" --prefix "$tmp/prefixe" >/dev/null
verifier_arbre "$tmp/prefixe"
DESTDIR="$tmp/paquet" "$cmake_bin" --install "$construction" --prefix /opt/boutique >/dev/null
verifier_arbre "$tmp/paquet/opt/boutique"

# The shop's copy, its password file made 0600 as the installation steps do; the manager
# lists the customers and quits, which changes no record: neither data file is rewritten.
mkdir "$tmp/magasin"
cp -r "$tmp/prefixe/share/boutique/exemple/donnee" "$tmp/magasin/"
chmod 0600 "$tmp/magasin/donnee/mdp.txt"
cd "$tmp/magasin"
# The cap on what the run writes; not on the installs above, whose files may be larger.
. "$ici/../commun/plafond.sh"
set +e
printf '1\nboutique\n4\n12\n' | "$tmp/prefixe/bin/boutique" >"$tmp/sortie" 2>&1
statut=$?
set -e
plafond_atteint "$tmp/sortie" && exit 1
sortie=$(cat "$tmp/sortie")
[ "$statut" = 0 ] || echouer "code de sortie $statut"$'\n'"$sortie"
for attendu in "bienvenue patron" "103" "Sauvegarde des articles effectuée." \
               "Sauvegarde des clients effectuée." "Au revoir !"; do
  grep -qF "$attendu" <<<"$sortie" || echouer "« $attendu » absent de la sortie"$'\n'"$sortie"
done
for f in articles.txt client.txt; do
  cmp -s "donnee/$f" "$tmp/prefixe/share/boutique/exemple/donnee/$f" \
    || echouer "$f changé par une simple consultation"
done
[ ! -e donnee/articles.txt.bak ] && [ ! -e donnee/client.txt.bak ] || echouer "sauvegardes .bak écrites par une simple consultation"
[ "$(stat -c %a donnee/mdp.txt)" = 600 ] || echouer "mdp.txt a changé de droits"
echo "installation vérifiée"
