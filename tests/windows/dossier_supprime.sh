#!/usr/bin/env bash
# A run whose folders change while it waits at its first prompt, on Windows as on Linux:
# its working folder removed (the data files count as absent, "fopen: No such file or
# directory"), or a donnee/ missing at its start put back (the session then uses it, and
# the customer's credit lands there). Both streams, the exit status and the customer file
# of boutique.exe under wine are compared with the Linux run's.
#   dossier_supprime.sh LINUX_BUILD WINDOWS_BUILD WINE   (WINEPREFIX already made and served)
set -uo pipefail
linux=$(realpath "${1:?Linux build folder}")
windows=$(realpath "${2:?Windows build folder}")
wine=${3:?wine}
racine=$(realpath "$(dirname "${BASH_SOURCE[0]}")/../..")
dossier=$(mktemp -d "${TMPDIR:-/tmp}/boutique-supprime.XXXXXX")
trap '[ -n "${GARDER:-}" ] || rm -rf "$dossier"' EXIT

# case | what happens at the first prompt | the keys typed then | a line the Linux run must
# show (grep -x)
CAS='
supprime|rm -rf "$travail"|2\n|fopen: No such file or directory
remis|mv "$travail/donnee.avant" "$travail/donnee"|2\n101\n0\n100\n50\n3\n1001\n1\n9\n|101 12.83 0
'

# Plays one case in a fresh folder; writes the merged output, the exit status and the
# customer file as it ends into $1.
jouer() {
    local resultat=$1 geste=$2 touches=$3 travail=$dossier/travail tube=$dossier/tube
    shift 3
    rm -rf "$travail"
    mkdir "$travail"
    cp -a "$racine/exemple/donnee" "$travail/donnee"
    [[ $geste == mv* ]] && mv "$travail/donnee" "$travail/donnee.avant"
    mkfifo "$tube"
    (cd "$travail" && exec timeout 20 "$@" <"$tube" >"$resultat.sortie" 2>&1) &
    local course=$!
    exec {ecriture}>"$tube"
    for _ in $(seq 500); do
        grep -q "n°: " "$resultat.sortie" 2>/dev/null && break
        sleep 0.02
    done
    eval "$geste"
    printf "$touches" >&"$ecriture"
    exec {ecriture}>&-
    wait "$course"
    echo "fin $?" >>"$resultat.sortie"
    cat "$travail/donnee/client.txt" >>"$resultat.sortie" 2>/dev/null
    rm -f "$tube"
    # wine's own note that the folder is gone, when it has to say it.
    grep -v '^wine: ' "$resultat.sortie" >"$resultat"
}

statut=0
while IFS='|' read -r nom geste touches ligne; do
    [ -n "$nom" ] || continue
    jouer "$dossier/attendu" "$geste" "$touches" "$linux/boutique"
    jouer "$dossier/obtenu" "$geste" "$touches" "$wine" "$windows/boutique.exe"
    if ! grep -q -x -F -- "$ligne" "$dossier/attendu"; then
        echo "ÉCHEC $nom : la course Linux ne montre pas « $ligne »" >&2
        cat "$dossier/attendu" >&2
        statut=1
    elif ! cmp -s "$dossier/attendu" "$dossier/obtenu"; then
        echo "ÉCHEC $nom : boutique.exe diffère de Linux" >&2
        diff <(cat -A "$dossier/attendu") <(cat -A "$dossier/obtenu") >&2
        statut=1
    else
        echo "$nom : comme sous Linux"
    fi
done <<<"$CAS"
exit $statut
