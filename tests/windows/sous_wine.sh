#!/usr/bin/env bash
# The Windows build under wine, in a prefix of its own made under TMPDIR and removed at the
# end: its unit tests (the file layer's again as an ordinary user), then the transcript
# cases and the side-by-side runs, played on boutique.exe by the Linux build's harnesses
# against the same expected files, the same cases with both streams on one pipe, a
# removed working folder and a donnee/ put back compared with the Linux runs, and the
# console's behaviour on a terminal that tmux plays.
#   sous_wine.sh LINUX_BUILD WINDOWS_BUILD [JOBS]
set -euo pipefail
linux=$(realpath "${1:?Linux build folder}")
windows=$(realpath "${2:?Windows build folder}")
jobs=${3:-2}
wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
[ -x "$wine" ] || { echo "wine introuvable : installer wine64" >&2; exit 1; }
# In CI (CI=true) a check skipped for a missing tool fails the run.
sauter() {
  echo "$1 : sauté"
  [ "${CI:-}" != true ] || { echo "échec : sauté en intégration continue" >&2; exit 1; }
}

dossier=$(mktemp -d "${TMPDIR:-/tmp}/boutique-wine.XXXXXX")
export WINEPREFIX="$dossier/prefixe" WINEDEBUG=-all
trap '"$wineserver" -k 2>/dev/null || true; rm -rf "$dossier"' EXIT
# Kept running between the runs, which then start in a fraction of a second.
mkdir "$WINEPREFIX"
"$wineserver" -p
"$wine" wineboot -i >/dev/null 2>&1

echo "== Windows : tests unitaires sous wine"
if ! ctest --test-dir "$windows" -j"$jobs" --output-on-failure | tee "$dossier/ctest.log"; then
    # Under load wine now and then fails to start a program at all: it ends at once with no
    # output. A real fault fails again when its test runs alone.
    echo "== Windows : les tests en échec relancés seuls, une fois (démarrage de wine)"
    ctest --test-dir "$windows" --rerun-failed --output-on-failure
fi
# The scripts skip (exit 77) for a missing tool; gtest cases (Suite.Case) that skip say why
# in their own output and need no tool.
sautes=$(grep '\*\*\*Skipped' "$dossier/ctest.log" | awk '$4 !~ /\./ {print $4}' | xargs)
[ -z "$sautes" ] || sauter "tests Windows sautés : $sautes"

# Root opens a read-only file all the same under wine: the file layer's cases that need the
# read-only bit to refuse, again as an ordinary user (tests/securite/README.md), in a
# prefix of that user's own.
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null; then
    echo "== Windows : la couche fichiers en utilisateur ordinaire (4100)"
    ordinaire="$dossier/ordinaire"
    chmod 711 "$dossier"
    mkdir "$ordinaire"
    chown 4100:4300 "$ordinaire"
    (cd "$ordinaire" && setpriv --reuid 4100 --regid 4300 --clear-groups \
        env -i PATH="$PATH" HOME="$ordinaire" TMPDIR="$ordinaire" \
        WINEPREFIX="$ordinaire/prefixe" WINEDEBUG=-all \
        sh -c '"$1" wineboot -i >/dev/null 2>&1 && "$1" "$2" --gtest_brief=1 \
               --gtest_filter="FichiersWindows.*:*FichierTenuParUnAutre.*"; s=$?; \
               "$3" -k 2>/dev/null; exit $s' \
        sh "$wine" "$windows/tests/unit_tests.exe" "$wineserver")
else
    sauter "== Windows : la couche fichiers en utilisateur ordinaire (il faut être root et setpriv)"
fi

echo "== Windows : cas de bout en bout sur boutique.exe (cas hors_windows sautés)"
BOUTIQUE_E2E_PROGRAMME="$windows/boutique.exe" BOUTIQUE_E2E_LANCEUR="$wine" \
  BOUTIQUE_E2E_WINDOWS=1 "$linux/tests/e2e/e2e_tests" --gtest_brief=1

echo "== Windows : les mêmes cas, les deux flux sur un même tube, dans l'ordre de Linux"
bash "$(dirname "${BASH_SOURCE[0]}")/flux_meles.sh" "$linux" "$windows" "$wine"

echo "== Windows : un dossier de travail supprimé, ou un donnee/ remis, pendant la première question"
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
[ "$statut" = 77 ] && sauter "la console sous tmux"
[ "$statut" = 0 ] || [ "$statut" = 77 ] || exit "$statut"
