#!/bin/bash
# A save makes its rename durable: once the new file is renamed over the data file, the
# folder that holds it is synced, and only then is the save done. Without the exchange and
# without hard links (sans_liens: every exchange refused with EINVAL, every link with
# EPERM) the copy of the old version that becomes the .bak is synced before it is renamed
# into place.
#   ordre.sh BOUTIQUE client|responsable|sans_liens     (exit 77 = skipped without strace)
# Only the families of calls are matched (rename, renameat, renameat2; fsync, fdatasync),
# with the descriptors named by strace -y, so that any way of making the same calls passes.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/../commun/plafond.sh"
BOUTIQUE=$(realpath "${1:?program path}") || exit 2
CAS=${2:?client or responsable}
command -v strace >/dev/null || { echo "strace missing: skipped"; exit 77; }

travail=$(mktemp -d "${TMPDIR:-/tmp}/boutique-ordre.XXXXXX")
trap 'rm -rf "$travail"' EXIT
mkdir "$travail/donnee"
printf 'erxwltxh 3' >"$travail/donnee/mdp.txt"
# Not in the layout a save writes, so that even a session that changes no record
# rewrites both files.
printf '\t 1007\t  4.6\t 5.50\t 12.45\n' >"$travail/donnee/articles.txt"
printf '101 12.5 0\n' >"$travail/donnee/client.txt"
appels=rename,renameat,renameat2,fsync,fdatasync
injection=()
case "$CAS" in
client) entree=$'2\n101\n0\n100\n50\n3\n1007\n1\n9\n'; fichiers="client.txt" ;;
sans_liens)
  entree=$'2\n101\n0\n100\n50\n3\n1007\n1\n9\n'; fichiers="client.txt"
  appels+=,openat,linkat
  injection=(-e inject=renameat2:error=EINVAL -e inject=linkat:error=EPERM) ;;
responsable) entree=$'1\nboutique\n12\n'; fichiers="articles.txt client.txt" ;;
*) echo "unknown case $CAS" >&2; exit 2 ;;
esac

cd "$travail" || exit 2
# LeakSanitizer cannot run under ptrace.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
printf '%s' "$entree" | strace -f -y -qq -o trace -e trace="$appels" \
  "${injection[@]}" "$BOUTIQUE" >sortie 2>erreur
statut=$?
plafond_atteint sortie erreur trace && exit 1
[ "$statut" = 0 ] || { echo "exit status $statut"; cat erreur; exit 1; }
tail -c 12 sortie | grep -q 'Au revoir !' || { echo "the session did not end normally"; exit 1; }

dossier=$(realpath donnee)
# Each data file: renamed into place at least once, and every such rename followed by a
# sync of the folder before the next rename into place or the end of the run.
awk -v dossier="$dossier" -v fichiers="$fichiers" '
  BEGIN { n = split(fichiers, f, " "); for (i = 1; i <= n; ++i) voulu[f[i]] = 1 }
  {
    sub(/^[0-9]+ +/, "")
    appel = $0; sub(/\(.*/, "", appel)
    # A rename refused moves nothing.
    if (appel ~ /^rename/ && $0 ~ /\) = -1 /) next
    if (appel ~ /^rename/) {
      # The target is the last name in the call; a rename of the backup does not count.
      ligne = $0; cible = ""
      while (match(ligne, /"[^"]*"/)) { cible = substr(ligne, RSTART + 1, RLENGTH - 2); ligne = substr(ligne, RSTART + RLENGTH) }
      sub(/.*\//, "", cible)
      if (!(cible in voulu)) next
      if (en_attente != "") { print "renamed " en_attente " but did not sync " dossier " before the next save"; ko = 1 }
      en_attente = cible; renomme[cible] = 1
    } else if (appel ~ /^f(data)?sync$/ && index($0, "<" dossier ">")) {
      en_attente = ""
    }
  }
  END {
    if (en_attente != "") { print "renamed " en_attente " but did not sync " dossier " afterwards"; ko = 1 }
    for (nom in voulu) if (!(nom in renomme)) { print "no rename into " nom " seen"; ko = 1 }
    exit ko
  }' trace || { echo "calls seen:"; sed 's/^[0-9]* *//' trace; exit 1; }
echo "every rename into place followed by a sync of the folder ($fichiers)"
[ "$CAS" = sans_liens ] || exit 0

# The copy: each file made under the name "ancien" synced before that name is renamed.
awk '
  {
    sub(/^[0-9]+ +/, "")
    appel = $0; sub(/\(.*/, "", appel)
    if (appel == "openat" && index($0, "\"ancien\"")) { copie = 1; synchronisee = 0 }
    else if (appel ~ /^f(data)?sync$/ && index($0, "/ancien>")) synchronisee = 1
    else if (appel ~ /^rename/ && index($0, "\"ancien\"")) {
      ++renommees
      if (!synchronisee) { print "the copy of the old version was renamed before it was synced"; ko = 1 }
    }
  }
  END {
    if (!copie) { print "no copy of the old version made"; ko = 1 }
    if (!renommees) { print "the copy of the old version was never renamed"; ko = 1 }
    exit ko
  }' trace || { echo "calls seen:"; sed 's/^[0-9]* *//' trace; exit 1; }
echo "the copy of the old version synced before its rename"
