#!/usr/bin/env bash
# Run by .ci/machine_neuve.sh inside the fresh tree, as root: the README's blocks in the
# README's order, each in a bash of its own (set -e holds inside it), then the checks of
# what each must have done.
set -euo pipefail
blocs=/tmp/blocs
echouer() { echo "échec : $*" >&2; exit 1; }
jouer() {  # NAME [ACCOUNT]: one block, as root or through a login of ACCOUNT
  local nom=$1 fichier=$blocs/${1// /_}.sh
  echo "== README, bloc « $nom »${2:+ (compte $2)} :"
  sed 's/^/   /' "$fichier"
  if [ -n "${2:-}" ]; then
    su - "$2" -c "bash -euo pipefail $fichier" </dev/null || echouer "bloc « $nom » ($2)"
  else
    bash -euo pipefail "$fichier" </dev/null || echouer "bloc « $nom »"
  fi
}
cd /usr/local/src/boutique

export DEBIAN_FRONTEND=noninteractive
# The demo first, on the bare machine: it must install what it needs by itself. On an
# empty input it builds, copies the sample data and the program ends.
jouer demo
jouer installer
[ -f build/demo/donnee/client.txt ] || echouer "la démonstration n'a pas copié les données"
jouer tests | tee /tmp/tests.log
grep -q '100% tests passed' /tmp/tests.log || echouer "tests"
# No test may be skipped for want of a tool: the only skip allowed is the one of a test that
# means a non-root user (CI runs as root).
sautes=$(sed -n 's/^[[:space:]]*[0-9]* - \(.*\) (Skipped)$/\1/p' /tmp/tests.log)
for test in $sautes; do
  raison=$(awk -v t="$test" '$0 ~ "Testing: " t "$" { dedans = 1; next }
                             dedans && /Testing: / { exit }
                             dedans' build/Testing/Temporary/LastTest.log)
  grep -q 'root may write any file' <<<"$raison" \
    || { echo "$raison"; echouer "test sauté : $test"; }
  echo "(sauté, car il vise un compte autre que root : $test)"
done
jouer paquet
deb=$(ls build-paquet/boutique_*.deb)
dependances=$(dpkg-deb -f "$deb" Depends)
for bibliotheque in libc6 libstdc++6; do
  grep -q "$bibliotheque" <<<"$dependances" || echouer "Depends sans $bibliotheque : $dependances"
done
for mode in "" --pedantic; do
  lintian $mode --fail-on error,warning "$deb" || echouer "lintian $mode"
done

# The shop, as the README's installation steps set it up.
jouer "installer le paquet"
command -v boutique-comptoir >/dev/null || echouer "boutique-comptoir absent après le paquet"
jouer magasin
connexion() {  # ACCOUNT PASSWORD: the manager interface opens and quits
  su - "$1" -c "cd /srv/magasin && printf '1\n$2\n12\n' | boutique" </dev/null >/tmp/connexion 2>&1 || true
  grep -q 'bienvenue patron' /tmp/connexion || { cat /tmp/connexion; echouer "connexion de $1 avec $2"; }
}
connexion responsable boutique
jouer "sauvegarde root"
archive=$(ls /var/backups/boutique-donnee-*.tar.gz)
[ "$(stat -c %a "$archive")" = 600 ] || echouer "$archive en $(stat -c %a "$archive")"
tar tzf "$archive" | grep -qx donnee/mdp.txt || echouer "$archive sans donnee/mdp.txt"
jouer "sauvegarde responsable" responsable
tar tzf /home/responsable/boutique-donnee-*.tar.gz | grep -qx donnee/client.txt \
  || echouer "l'archive du responsable est incomplète"
jouer "mot de passe oublié"
connexion responsable comptoir
[ "$(stat -c %U:%G:%a /srv/magasin/donnee/mdp.txt)" = responsable:magasin:600 ] \
  || echouer "mdp.txt en $(stat -c %U:%G:%a /srv/magasin/donnee/mdp.txt)"
echo "== Commandes du README vérifiées sur un Debian 12 neuf"
