#!/usr/bin/env bash
# A run whose working folder is removed while it waits at its first prompt: the data files
# count as absent ("fopen: No such file or directory"), on Windows as on Linux. Both
# streams and the exit status of boutique.exe under wine are compared with the Linux run's.
#   dossier_supprime.sh LINUX_BUILD WINDOWS_BUILD WINE   (WINEPREFIX already made and served)
set -uo pipefail
linux=$(realpath "${1:?Linux build folder}")
windows=$(realpath "${2:?Windows build folder}")
wine=${3:?wine}
racine=$(realpath "$(dirname "${BASH_SOURCE[0]}")/../..")
dossier=$(mktemp -d "${TMPDIR:-/tmp}/boutique-supprime.XXXXXX")
trap '[ -n "${GARDER:-}" ] || rm -rf "$dossier"' EXIT

# Plays the customer interface in a folder removed once the first prompt is shown; writes
# the merged output, then the exit status, into $1.
jouer() {
    local resultat=$1 travail=$dossier/travail tube=$dossier/tube
    shift
    mkdir "$travail"
    cp -a "$racine/exemple/donnee" "$travail/donnee"
    mkfifo "$tube"
    (cd "$travail" && exec timeout 20 "$@" <"$tube" >"$resultat.sortie" 2>&1) &
    local course=$!
    exec {ecriture}>"$tube"
    for _ in $(seq 500); do
        grep -q "n°: " "$resultat.sortie" 2>/dev/null && break
        sleep 0.02
    done
    rm -rf "$travail"
    printf '2\n' >&"$ecriture"
    exec {ecriture}>&-
    wait "$course"
    echo "fin $?" >>"$resultat.sortie"
    rm -f "$tube"
    # wine's own note that the folder is gone, when it has to say it.
    grep -v '^wine: ' "$resultat.sortie" >"$resultat"
}

jouer "$dossier/attendu" "$linux/boutique"
jouer "$dossier/obtenu" "$wine" "$windows/boutique.exe"
if ! grep -q '^fopen: No such file or directory$' "$dossier/attendu"; then
    echo "ÉCHEC dossier supprimé : la course Linux ne dit pas le fichier absent" >&2
    cat "$dossier/attendu" >&2
    exit 1
fi
if ! cmp -s "$dossier/attendu" "$dossier/obtenu"; then
    echo "ÉCHEC dossier supprimé : boutique.exe diffère de Linux" >&2
    diff <(cat -A "$dossier/attendu") <(cat -A "$dossier/obtenu") >&2
    exit 1
fi
echo "dossier supprimé : comme sous Linux"
