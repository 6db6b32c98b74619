#!/usr/bin/env bash
# The Windows build under wine, in a prefix of its own made under TMPDIR and removed at the
# end: its unit tests, then the transcript cases and the side-by-side runs, played on
# boutique.exe by the Linux build's harnesses against the same expected files, and the
# console's behaviour on a terminal that tmux plays.
#   sous_wine.sh LINUX_BUILD WINDOWS_BUILD [JOBS]
set -euo pipefail
linux=$(realpath "${1:?Linux build folder}")
windows=$(realpath "${2:?Windows build folder}")
jobs=${3:-2}
wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
[ -x "$wine" ] || { echo "wine introuvable : installer wine64" >&2; exit 1; }

dossier=$(mktemp -d "${TMPDIR:-/tmp}/boutique-wine.XXXXXX")
export WINEPREFIX="$dossier/prefixe" WINEDEBUG=-all
trap '"$wineserver" -k 2>/dev/null || true; rm -rf "$dossier"' EXIT
# Kept running between the runs, which then start in a fraction of a second.
mkdir "$WINEPREFIX"
"$wineserver" -p
"$wine" wineboot -i >/dev/null 2>&1

echo "== Windows : tests unitaires sous wine"
ctest --test-dir "$windows" -j"$jobs" --output-on-failure

echo "== Windows : cas de bout en bout sur boutique.exe (cas hors_windows sautés)"
BOUTIQUE_E2E_PROGRAMME="$windows/boutique.exe" BOUTIQUE_E2E_LANCEUR="$wine" \
  BOUTIQUE_E2E_WINDOWS=1 "$linux/tests/e2e/e2e_tests" --gtest_brief=1

echo "== Windows : les mêmes cas, les deux flux sur un même tube, dans l'ordre de Linux"
bash "$(dirname "${BASH_SOURCE[0]}")/flux_meles.sh" "$linux" "$windows" "$wine"

echo "== Windows : un dossier de travail supprimé pendant la course"
bash "$(dirname "${BASH_SOURCE[0]}")/dossier_supprime.sh" "$linux" "$windows" "$wine"

echo "== Windows : deux courses côte à côte sur un même donnee/"
# Left out: the cases that hold a POSIX lock (flock) on donnee/ and watch for the run's
# flock in /proc; Windows locks with a file instead (FichiersWindows.* in the unit tests).
BOUTIQUE_PTY_PROGRAMME="$windows/boutique.exe" BOUTIQUE_PTY_LANCEUR="$wine" \
  "$linux/tests/concurrence/concurrence_tests" --gtest_brief=1 \
  --gtest_filter='-VerrouTenu.*:RelectureSousVerrou.*'

echo "== Windows : la console (écho du mot de passe, UTF-8, Ctrl-C), sous tmux"
statut=0
bash "$(dirname "${BASH_SOURCE[0]}")/console_sous_wine.sh" "$windows" "$wine" || statut=$?
[ "$statut" = 0 ] || [ "$statut" = 77 ] || exit "$statut"
