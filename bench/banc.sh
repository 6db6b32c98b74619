#!/usr/bin/env bash
# Benchmark (not a test): long scripted sessions of boutique with its output into a pipe,
# next to cat moving the same output bytes (the floor).
#   bench/banc.sh [BOUTIQUE]        default build/boutique
# Reports per session: wall and CPU time, peak memory, write system calls (with strace
# when present), against the floor; then the peak memory of a short and a long session.
set -euo pipefail
racine=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
boutique=$(realpath "${1:-$racine/build/boutique}")
[ -x "$boutique" ] || { echo "no program at $boutique (build it first)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time is needed (package time)" >&2; exit 2; }

travail=$(mktemp -d /tmp/banc.XXXXXX)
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
# Prompts printed: the interface choice, the set-up's four, then per cycle of seven
# operations seven menus and seven answer prompts; the last menu.
rapport "customer, 100000 operations" "$(( 1 + 4 + 100000 / 7 * 14 + 1 ))"
# The interface choice, the password, one menu per listing and the last menu.
session_responsable 100000 >"$travail/entree"
rapport "manager, 100000 listings" "$(( 2 + 100000 + 1 ))"

echo
echo "peak memory against session length (customer operations):"
for n in 1000 1000000; do
  session_client "$n" >"$travail/entree"
  read -r w c m <<<"$(mesurer "$boutique")"
  printf '  %8d operations: %6s KiB peak, %s s wall\n' "$n" "$m" "$w"
done
