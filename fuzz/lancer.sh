#!/usr/bin/env bash
# Builds the fuzz targets with clang++ and runs each from its seed corpus.
#   fuzz/lancer.sh [SECONDS [WORKERS]]    fuzz for a while (default 30 s, 1 worker)
#   fuzz/lancer.sh --rejouer              run every seed once and stop: the same inputs on
#                                         every run, so a failure reproduces
# BOUTIQUE_CONSTRUCTION_FUZZ names the build folder (default build-fuzz).
# The corpus grown during a run stays in a temporary folder; a crash leaves its input
# there too, and the run fails. Needs clang++ (libFuzzer).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
rejouer=0
if [ "${1:-}" = --rejouer ]; then
  rejouer=1
  shift
fi
duree=${1:-30}
ouvriers=${2:-1}
construction=${BOUTIQUE_CONSTRUCTION_FUZZ:-build-fuzz}

CXX=clang++ cmake -S . -B "$construction" -DBOUTIQUE_FUZZ=ON -DBOUTIQUE_TESTS=OFF >/dev/null
cmake --build "$construction" --target fuzz_conversions fuzz_chargeurs
programmes=$(cd "$construction/fuzz" && pwd)

travail=$(mktemp -d "${TMPDIR:-/tmp}/boutique-fuzz.XXXXXX")
echec=0
for cible in conversions chargeurs; do
  # The run grows a copy: the seeds in the repository stay as they are.
  mkdir -p "$travail/$cible/corpus"
  cp -r fuzz/corpus/"$cible"/. "$travail/$cible/corpus/"
  options=(-print_final_stats=1 -artifact_prefix="$travail/$cible/" -max_len=4096 -timeout=10)
  if [ "$rejouer" = 1 ]; then
    options+=(-runs=0)
  else
    options+=(-max_total_time="$duree")
    if [ "$ouvriers" -gt 1 ]; then options+=(-jobs="$ouvriers" -workers="$ouvriers"); fi
  fi
  # The loaders report unreadable records on standard error at every run.
  [ "$cible" = chargeurs ] && options+=(-close_fd_mask=2)
  if ! (cd "$travail/$cible" && "$programmes/fuzz_$cible" "${options[@]}" corpus >journal 2>&1); then
    echo "fuzz_$cible: failure, see $travail/$cible/journal" >&2
    tail -n 30 "$travail/$cible/journal" >&2
    echec=1
    continue
  fi
  printf 'fuzz_%s: ' "$cible"
  cat "$travail/$cible"/journal "$travail/$cible"/fuzz-*.log 2>/dev/null | grep -E '^#[0-9]+[[:space:]]+(DONE|INITED)' | tail -n 1 || true
done
[ "$echec" = 0 ] && rm -rf "$travail"
exit "$echec"
