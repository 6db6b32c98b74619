#!/usr/bin/env bash
# The end of a run on a console, under wine, on a terminal that tmux plays: started alone on
# its console (wine's nearest to a double-click), boutique.exe says so and waits for Entrée
# before it ends; started from cmd.exe it ends at once (the counter loop comptoir.cmd has its
# own test, comptoir_sous_wine.sh). Own prefix under TMPDIR.
#   fenetre_sous_wine.sh WINDOWS_BUILD     (exit 77: no tmux)
set -u
windows=$(realpath "${1:?Windows build folder}")
nom=fenetre sujet="essai de la fenêtre"
. "$(dirname "$(realpath "${BASH_SOURCE[0]}")")/console_wine.sh"
mkdir "$travail/magasin"
cp -r "$ici/../../exemple/donnee" "$travail/magasin/"
cp "$windows/boutique.exe" "$windows/comptoir.cmd" "$travail/magasin/"
vente=(2 101 0 1000 1000 9)

servir() {  # one customer, key by key, each once the program waits
  for k in "${vente[@]}"; do touches "$k" Enter; sleep 0.5; done
}
ouvrir() {  # ouvrir COMMAND: a new terminal running it in the shop folder
  terminal 100 "cd '$travail/magasin' && $1; echo FINI; sleep 60"
}

ouvrir "'$wine' boutique.exe"
attendre "interface n°: *$" && servir
verifier "seul sur sa console : la ligne d'attente après « Au revoir ! »" \
  attendre "Appuyez sur Entrée pour fermer cette fenêtre\."
sleep 1
verifier "seul sur sa console : attend Entrée" eval '! ecran | grep -q FINI'
touches Enter
verifier "seul sur sa console : Entrée termine" attendre FINI

ouvrir "'$wine' cmd /c boutique.exe"
attendre "interface n°: *$" && servir
verifier "lancé par cmd : se termine sans attendre" attendre FINI
verifier "lancé par cmd : pas de ligne d'attente" eval '! ecran | grep -q "Appuyez sur Entrée"'

bilan "fenetre"
