#!/usr/bin/env bash
# The counter loop comptoir.cmd under wine, on a terminal that tmux plays: the window
# cleared before each customer and kept after each run until Entrée; after a run that
# could not save, the customer is asked to call the staff; Ctrl-C, at the prompt or at the
# pause, stops the loop. Own prefix under TMPDIR.
#   comptoir_sous_wine.sh WINDOWS_BUILD     (exit 77: no tmux)
set -u
windows=$(realpath "${1:?Windows build folder}")
nom=comptoir sujet="essai du comptoir"
. "$(dirname "$(realpath "${BASH_SOURCE[0]}")")/console_wine.sh"
mkdir "$travail/magasin"
cp "$windows/boutique.exe" "$windows/comptoir.cmd" "$travail/magasin/"
PAUSE="Appuyez sur Entrée pour le client suivant\."
AVIS="ATTENTION : cette séance n'a pas tout enregistré (code 1)\. Merci d'appeler le personnel du magasin\."


taper() {  # taper KEY...: each once the program waits
  for k in "$@"; do touches "$k" Enter; sleep 0.5; done
}
ouvrir() {  # a new terminal running the loop in the shop folder, data fresh from the sample
  rm -rf "$travail/magasin/donnee"
  cp -r "$ici/../../exemple/donnee" "$travail/magasin/"
  terminal 160 "cd '$travail/magasin' && '$wine' cmd /c comptoir.cmd; echo FINI; sleep 60"
  attendre "interface n°: *$"
}
# The next customer's window: cleared, the interface choice at the top.
client_suivant() {
  touches Enter
  sleep 2
  ecran | head -1 | grep -q "^Choix de l.interface" && ! ecran | grep -q "$PAUSE"
}

# A sale: its last screen stays, with the pause line and nothing else, until Entrée.
ouvrir
taper 2 101 0 1000 1000 9
verifier "vente : la ligne d'attente après « Au revoir ! »" attendre "$PAUSE"
sleep 2
verifier "vente : l'écran reste jusqu'à Entrée" eval 'ecran | grep -q "Au revoir !"'
verifier "vente : pas d'avertissement" eval '! ecran | grep -q ATTENTION'
verifier "vente : pas la ligne d'attente du programme seul" eval '! ecran | grep -q "fermer cette fenêtre"'
verifier "vente : Entrée, le client suivant sur une fenêtre effacée" client_suivant
touches C-c
sleep 2
touches y Enter
verifier "Ctrl-C à l'invite arrête la boucle" attendre FINI

# A save that fails (client.txt a folder): its lines stay, the customer is asked to call the
# staff, on the line before the pause.
ouvrir
rm "$travail/magasin/donnee/client.txt"
mkdir "$travail/magasin/donnee/client.txt"
taper 1 boutique 12
verifier "échec : l'avertissement" attendre "$AVIS"
verifier "échec : la ligne d'attente juste après" \
  eval 'ecran | grep -A1 "$AVIS" | tail -1 | grep -q "$PAUSE"'
sleep 2
verifier "échec : les lignes de l'échec restent" \
  eval 'ecran | grep -q "Échec de l.enregistrement de donnee/client.txt (Is a directory)"'
touches C-c
sleep 2
touches y Enter
verifier "Ctrl-C pendant la pause arrête la boucle" attendre FINI

bilan "comptoir"
