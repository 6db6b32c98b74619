#!/usr/bin/env bash
# Both streams on one pipe: every transcript case played by the Linux boutique and by
# boutique.exe under wine with standard error merged into standard output, the two merged
# outputs compared byte for byte. The cases' attendu/ keeps the streams apart, so the
# Linux run of the same case is the reference for their order.
#   flux_meles.sh LINUX_BUILD WINDOWS_BUILD WINE   (WINEPREFIX already made and served)
set -uo pipefail
linux=$(realpath "${1:?Linux build folder}")
windows=$(realpath "${2:?Windows build folder}")
wine=$(command -v "${3:?wine}" || echo "$3")
racine=$(realpath "$(dirname "${BASH_SOURCE[0]}")/../..")
dossier=$(mktemp -d "${TMPDIR:-/tmp}/boutique-meles.XXXXXX")
trap 'rm -rf "$dossier"' EXIT

# One run of the case in a new folder: merged output, then the exit status on its own line.
jouer() {
    local cas=$1 travail=$2
    shift 2
    rm -rf "$travail"
    mkdir -p "$travail"
    # As the harness does: the shared folder, then the case's own files over it.
    if [ -f "$cas/donnee_depuis" ]; then
        cp -a "$racine/$(tr -d ' \t\r\n' <"$cas/donnee_depuis")" "$travail/donnee"
    fi
    if [ -d "$cas/donnee" ]; then
        mkdir -p "$travail/donnee"
        cp -a "$cas/donnee/." "$travail/donnee/"
        find "$travail/donnee" -name .gitkeep -delete
    fi
    local entree=/dev/null
    [ -f "$cas/entree" ] && entree=$cas/entree
    (cd "$travail" && timeout 20 env -i PATH="$PATH" HOME="${HOME:-/tmp}" TMPDIR="${TMPDIR:-/tmp}" \
        WINEPREFIX="${WINEPREFIX:-}" WINEDEBUG=-all "$@" <"$entree" 2>&1 | head -c 4194304)
    echo "fin ${PIPESTATUS[0]}"
}

passes=0
echecs=0
for cas in "$racine"/tests/e2e/cas/*/; do
    cas=${cas%/}
    nom=$(basename "$cas")
    [ -f "$cas/hors_windows" ] && continue
    jouer "$cas" "$dossier/linux" "$linux/boutique" >"$dossier/attendu"
    jouer "$cas" "$dossier/windows" "$wine" "$windows/boutique.exe" >"$dossier/obtenu"
    if cmp -s "$dossier/attendu" "$dossier/obtenu"; then
        passes=$((passes + 1))
    else
        echecs=$((echecs + 1))
        echo "ÉCHEC flux mêlés : $nom"
        diff <(cat -A "$dossier/attendu") <(cat -A "$dossier/obtenu") | head -20
    fi
done
echo "flux mêlés : $passes identiques, $echecs différents"
[ "$echecs" = 0 ]
