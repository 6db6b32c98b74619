#!/usr/bin/env bash
# Benchmark (not a test): what one save of the customer file costs. A customer session
# that buys one article and checks out (its save) against the same session ended before
# checkout (no save), in pairs; the difference of the pair is the save. Next to it the
# least a durable atomic save does (bench/sauvegarde_minimale.cpp), measured the same way
# against a run that does nothing, and the ratio of the two medians.
#   bench/sauvegarde.sh [BOUTIQUE [REFERENCE]]   default build/boutique
# REFERENCE, another build of the program, is measured the same way, pair for pair.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/programmes.sh"
paires=${BANC_PAIRES:-100}

travail=$(mktemp -d "${TMPDIR:-/tmp}/banc-sauvegarde.XXXXXX")
trap 'rm -rf "$travail"' EXIT
c++ -O2 -o "$travail/minimale" "$racine/bench/sauvegarde_minimale.cpp"
cp -a "$racine/exemple/donnee" "$travail/donnee"
# Customer 101, no budget, one article bought (its pot changes), then checkout or the end.
printf '2\n101\n0\n1000\n1000\n3\n1001\n1\n' >"$travail/sans"
printf '9\n' | cat "$travail/sans" - >"$travail/avec"
contenu=$(cat "$travail/donnee/client.txt")

# Wall microseconds of one run of "$@" in the working folder, output thrown away.
duree() {
  local debut fin
  debut=$EPOCHREALTIME
  (cd "$travail" && "$@" >/dev/null 2>&1) || true
  fin=$EPOCHREALTIME
  echo $(( (${fin/./} - ${debut/./}) ))
}
session() { duree "$1" <"$travail/$2"; }
minimale() { duree "$travail/minimale" "$@"; }

# Median of the numbers on standard input.
mediane() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

: >"$travail/p" ; : >"$travail/r" ; : >"$travail/m"
for _ in 1 2 3; do session "$boutique" avec >/dev/null; done  # warm-up
for ((i = 0; i < paires; i++)); do
  echo $(( $(session "$boutique" avec) - $(session "$boutique" sans) )) >>"$travail/p"
  if [ -n "$reference" ]; then
    echo $(( $(session "$reference" avec) - $(session "$reference" sans) )) >>"$travail/r"
  fi
  echo $(( $(minimale donnee client.txt "$contenu") - $(minimale rien) )) >>"$travail/m"
done
p=$(mediane <"$travail/p")
m=$(mediane <"$travail/m")
echo "pairs: $paires (medians, microseconds)"
echo "save of the customer file: $p"
if [ -n "$reference" ]; then
  r=$(mediane <"$travail/r")
  echo "save of the customer file, reference: $r"
  awk -v p="$p" -v r="$r" 'BEGIN { printf "program / reference: %.2f\n", p / r }'
fi
echo "least durable atomic save: $m"
awk -v p="$p" -v m="$m" 'BEGIN { printf "save / least: %.2f\n", p / m }'
