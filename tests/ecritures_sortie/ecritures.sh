#!/bin/bash
# Standard output leaves in large blocks when the input is piped: a long scripted session
# must cost far fewer write calls than it prints prompts.
#   ecritures.sh BOUTIQUE     (exit 77 = skipped without strace)
set -u
BOUTIQUE=$(realpath "${1:?program path}") || exit 2
command -v strace >/dev/null || { echo "strace missing: skipped"; exit 77; }

. "$(dirname "${BASH_SOURCE[0]}")/../commun/plafond.sh"
travail=$(mktemp -d "${TMPDIR:-/tmp}/boutique-ecritures.XXXXXX")
trap 'rm -rf "$travail"' EXIT
mkdir "$travail/donnee"
printf 'patron 0' >"$travail/donnee/mdp.txt"
awk 'BEGIN { for (i = 1; i <= 100; i++) printf "\t %d\t  %.2f\t %.2f\t %.2f\n", i, i * 0.25, i * 0.5, i * 1.1 }' \
  >"$travail/donnee/articles.txt"
printf '1 10.00 0\n' >"$travail/donnee/client.txt"
# 500 listings of the full catalogue: about 1.8 MB of output (under the cap) behind 503
# prompts.
awk 'BEGIN { printf "1\npatron\n"; for (i = 0; i < 500; i++) printf "1\n"; printf "12\n" }' \
  >"$travail/entree"

cd "$travail" || exit 2
# LeakSanitizer cannot run under ptrace.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
strace -f -qq -e trace=write -o "$travail/trace" "$BOUTIQUE" <entree >sortie 2>/dev/null
statut=$?
plafond_atteint sortie trace && exit 1
[ "$statut" = 0 ] || { echo "exit status $statut"; exit 1; }
tail -c 12 sortie | grep -q 'Au revoir !' || { echo "the session did not end normally"; exit 1; }
# Only the writes to standard output count (the saves write to their files).
ecritures=$(grep -c '^[0-9]* *write(1,' "$travail/trace")
octets=$(stat -c %s sortie)
echo "$ecritures writes to standard output for $octets bytes and 503 prompts"
# 64 KiB blocks give about 30; a 4 KiB buffer would give about 450.
[ "$ecritures" -le 60 ] || { echo "too many writes"; exit 1; }
