#!/usr/bin/env bash
# The counter loop as the installed Comptoir shortcut starts it, under wine, on a terminal
# that tmux plays: comptoir.cmd in the programs folder (a path with a blank), the working
# folder the shop folder that holds donnee\. It finds boutique.exe beside itself, serves a
# customer whose sale is saved in the shop folder, then waits for the next one. Own prefix
# under TMPDIR.
#   comptoir_raccourci_sous_wine.sh WINDOWS_BUILD     (exit 77: no tmux)
set -u
windows=$(realpath "${1:?Windows build folder}")
nom=raccourci sujet="essai du raccourci Comptoir"
. "$(dirname "$(realpath "${BASH_SOURCE[0]}")")/console_wine.sh"
# Where the installer puts them (installateur_sous_wine.sh reads the shortcut itself).
programme="$WINEPREFIX/drive_c/Program Files/boutique"
magasin="$WINEPREFIX/drive_c/ProgramData/boutique"
mkdir -p "$programme" "$magasin"
cp "$windows/boutique.exe" "$windows/comptoir.cmd" "$programme/"
cp -r "$ici/../../exemple/donnee" "$magasin/"

attendre_que() {  # attendre_que COMMAND...: up to 30 s for it to succeed
  for _ in $(seq 300); do "$@" && return 0; sleep 0.1; done
  return 1
}
invite() { ecran | grep -q "interface n°: *$"; }
vente_enregistree() { grep -qx "101 13.16 0" "$magasin/donnee/client.txt"; }
# A fresh run waits for the next customer, the window cleared of the last one.
client_suivant() {
  ecran | head -1 | grep -q "^Choix de l.interface" && invite && ! ecran | grep -q "Au revoir"
}

# What a shortcut to a .cmd runs, in the shortcut's working folder.
terminal 100 "cd '$magasin' && '$wine' cmd /c 'C:\\Program Files\\boutique\\comptoir.cmd'; sleep 60"
verifier "comptoir.cmd lance boutique.exe" attendre_que invite
# Customer 101 buys two 1001 (typed ahead: the console keeps them for the reads).
for k in 2 101 0 1000 1000 3 1001 2 9; do touches "$k" Enter; done
verifier "la vente enregistrée dans le dossier du magasin" attendre_que vente_enregistree
# Entrée until the next customer's screen, for a pause between customers if the loop has
# one (a pause may drop keys typed before it): an empty line at the first prompt is ignored.
entree_jusqu_au_suivant() {
  for _ in $(seq 60); do
    client_suivant && return 0
    touches Enter
    sleep 0.5
  done
  return 1
}
verifier "le client suivant attendu" entree_jusqu_au_suivant

bilan "comptoir raccourci"
