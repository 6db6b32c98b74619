#!/usr/bin/env bash
# Benchmark (not a test): long scripted sessions of boutique with its output into a pipe,
# next to cat moving the same output bytes (the floor).
#   bench/banc.sh [BOUTIQUE [REFERENCE]]   default build/boutique
# Reports per session: wall and CPU time, peak memory, write system calls (with strace
# when present), against the floor; then the peak memory of a short and a long session;
# then, side by side, each session's wall time as a ratio of the floor's (medians of
# paired runs) and the start to an immediate end of input against /bin/true. REFERENCE,
# another build of the program, is timed the same way next to it.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/programmes.sh"
paires=${BANC_PAIRES:-5}       # paired runs per session for the ratios
lancements=${BANC_LANCEMENTS:-300}  # starts per timed block
[ -x /usr/bin/time ] || { echo "/usr/bin/time is needed (package time)" >&2; exit 2; }

travail=$(mktemp -d "${TMPDIR:-/tmp}/banc.XXXXXX")
trap 'rm -rf "$travail"' EXIT
mkdir "$travail/donnee"
printf 'patron 0' >"$travail/donnee/mdp.txt"
# A full catalogue and a few customers.
awk 'BEGIN { for (i = 1; i <= 100; i++) printf "\t %d\t  %.2f\t %.2f\t %.2f\n", i, i * 0.25, i * 0.5, i * 1.1 }' \
  >"$travail/donnee/articles.txt"
printf '1 10.00 0\n2 0.00 1\n3 5.50 0\n' >"$travail/donnee/client.txt"
cp -a "$travail/donnee" "$travail/donnee.origine"

# Customer operations in a cycle of seven that leaves the cart empty: add two lines,
# change the first one's quantity, show the summary, list the catalogue, remove the
# second line, reset.
session_client() {
  awk -v n="$1" 'BEGIN {
    printf "2\n1\n0\n100000\n100000\n"
    for (i = 0; i < n; i++) {
      k = i % 7
      if (k == 0) { r = int(i / 7) % 100 + 1; s = r % 100 + 1 }
      if (k == 0) printf "3\n%d\n2\n", r
      else if (k == 1) printf "3\n%d\n1\n", s
      else if (k == 2) printf "5\n%d\n3\n", r
      else if (k == 3) printf "1\n"
      else if (k == 4) printf "2\n"
      else if (k == 5) printf "4\n%d\n", s
      else printf "6\n"
    }
    printf "9\n"
  }'
}
session_responsable() {  # $1 = number of catalogue listings
  awk -v n="$1" 'BEGIN { printf "1\npatron\n"; for (i = 0; i < n; i++) printf "1\n"; printf "12\n" }'
}

# Runs $1 (a command reading entree) with output into a pipe; prints wall, user+sys, peak KiB.
mesurer() {
  local mesure="$travail/mesure"
  (cd "$travail" && rm -rf donnee && cp -a donnee.origine donnee &&
    /usr/bin/time -o "$mesure" -f '%e %U %S %M' "$@" <entree | cat >/dev/null)
  awk '{ printf "%s %.2f %s", $1, $2 + $3, $4 }' "$mesure"
}
ecritures() {
  command -v strace >/dev/null || { echo "-"; return; }
  (cd "$travail" && rm -rf donnee && cp -a donnee.origine donnee &&
    strace -f -c -e trace=write -o "$travail/strace" "$@" <entree | cat >/dev/null)
  awk '$NF == "write" { print $4 }' "$travail/strace"
}

printf '%-34s %9s %9s %9s %12s %9s %9s\n' session 'wall s' 'CPU s' 'peak KiB' 'output MB' writes prompts
rapport() {  # $1 = label, $2 = prompts in the session
  local prog plancher sortie
  (cd "$travail" && rm -rf donnee && cp -a donnee.origine donnee && "$boutique" <entree >sortie)
  sortie=$(stat -c %s "$travail/sortie")
  prog=$(mesurer "$boutique")
  plancher=$(cd "$travail" && cp sortie entree.cat && mesurer_cat)
  read -r w c m <<<"$prog"
  printf '%-34s %9s %9s %9s %12.1f %9s %9s\n' "$1" "$w" "$c" "$m" "$(echo "$sortie / 1000000" | bc -l)" \
    "$(ecritures "$boutique")" "$2"
  local w_prog=$w
  read -r w c m <<<"$plancher"
  printf '%-34s %9s %9s %9s   (boutique: %s x the floor'"'"'s wall time)\n' "  floor: cat of the same output" \
    "$w" "$c" "$m" "$(awk -v a="$w_prog" -v b="$w" 'BEGIN { printf "%.1f", (b > 0 ? a / b : 0) }')"
}
mesurer_cat() {
  local mesure="$travail/mesure"
  /usr/bin/time -o "$mesure" -f '%e %U %S %M' cat "$travail/entree.cat" | cat >/dev/null
  awk '{ printf "%s %.2f %s", $1, $2 + $3, $4 }' "$mesure"
}

session_client 100000 >"$travail/entree"
cp "$travail/entree" "$travail/entree.client"
# Prompts printed: the interface choice, the set-up's four, then per cycle of seven
# operations seven menus and seven answer prompts; the last menu.
rapport "customer, 100000 operations" "$(( 1 + 4 + 100000 / 7 * 14 + 1 ))"
# The interface choice, the password, one menu per listing and the last menu.
session_responsable 100000 >"$travail/entree"
cp "$travail/entree" "$travail/entree.responsable"
rapport "manager, 100000 listings" "$(( 2 + 100000 + 1 ))"

echo
echo "peak memory against session length (customer operations):"
for n in 1000 1000000; do
  session_client "$n" >"$travail/entree"
  read -r w c m <<<"$(mesurer "$boutique")"
  printf '  %8d operations: %6s KiB peak, %s s wall\n' "$n" "$m" "$w"
done

mediane() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

# Wall seconds of one run of $1 on entree, output into a pipe.
duree_session() {
  local t0 t1
  (cd "$travail" && rm -rf donnee && cp -a donnee.origine donnee)
  t0=$(date +%s%N)
  (cd "$travail" && "$1" <entree | cat >/dev/null)
  t1=$(date +%s%N)
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.4f\n", (b - a) / 1e9 }'
}
duree_plancher() {
  local t0 t1
  t0=$(date +%s%N)
  cat "$travail/entree.cat" | cat >/dev/null
  t1=$(date +%s%N)
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.4f\n", (b - a) / 1e9 }'
}
# Milliseconds per start of $1 with an empty input, over one block of starts.
duree_demarrage() {
  local t0 t1 i
  t0=$(date +%s%N)
  for ((i = 0; i < lancements; i++)); do "$1" </dev/null >/dev/null; done
  t1=$(date +%s%N)
  awk -v a="$t0" -v b="$t1" -v n="$lancements" 'BEGIN { printf "%.4f\n", (b - a) / 1e6 / n }'
}

# $1 label, $2 saved input, $3 goal; the program and the floor take turns.
ligne_rapport() {
  local p f i x y r
  cp "$travail/$2" "$travail/entree"
  (cd "$travail" && rm -rf donnee && cp -a donnee.origine donnee && "$boutique" <entree >entree.cat)
  : >"$travail/p" && : >"$travail/f" && : >"$travail/r"
  for ((i = 0; i < paires; i++)); do
    duree_session "$boutique" >>"$travail/p"
    duree_plancher >>"$travail/f"
    [ -z "$reference" ] || duree_session "$reference" >>"$travail/r"
  done
  p=$(mediane <"$travail/p"); f=$(mediane <"$travail/f")
  r="-"; x="-"
  if [ -n "$reference" ]; then
    r=$(mediane <"$travail/r")
    x=$(awk -v a="$r" -v b="$f" 'BEGIN { printf "%.1f", a / b }')
  fi
  y=$(awk -v a="$p" -v b="$f" 'BEGIN { printf "%.2f", a / b }')
  printf '%-34s %10s %10s %8s %8s %11s %8s\n' "$1" "$p" "$f" "$y" "$3" "$r" "$x"
}

echo
echo "against the floor, wall time (medians of $paires paired runs; floor = cat of the same"
echo "bytes into the same pipe; for the start, /bin/true):"
printf '%-34s %10s %10s %8s %8s %11s %8s\n' workload boutique floor ratio goal reference 'ref/fl'
ligne_rapport "customer, 100000 operations (s)" entree.client 2
ligne_rapport "manager, 100000 listings (s)" entree.responsable 1.5
: >"$travail/p" && : >"$travail/f" && : >"$travail/r"
for ((i = 0; i < paires; i++)); do
  duree_demarrage "$boutique" >>"$travail/p"
  duree_demarrage /bin/true >>"$travail/f"
  [ -z "$reference" ] || duree_demarrage "$reference" >>"$travail/r"
done
p=$(mediane <"$travail/p"); f=$(mediane <"$travail/f"); r="-"; x="-"
if [ -n "$reference" ]; then
  r=$(mediane <"$travail/r")
  x=$(awk -v a="$r" -v b="$f" 'BEGIN { printf "%.2f", a / b }')
fi
printf '%-34s %10s %10s %8s %8s %11s %8s\n' "start, empty input (ms per run)" "$p" "$f" \
  "$(awk -v a="$p" -v b="$f" 'BEGIN { printf "%.2f", a / b }')" 1.2 "$r" "$x"
