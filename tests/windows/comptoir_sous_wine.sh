#!/usr/bin/env bash
# The counter loop comptoir.cmd under wine, on a terminal that tmux plays: the window
# cleared before each customer and kept after each run until Entrée; after a run that
# could not save, the customer is asked to call the staff; Ctrl-C, at the prompt or at the
# pause, stops the loop. Own prefix under TMPDIR.
#   comptoir_sous_wine.sh WINDOWS_BUILD     (exit 77: no tmux)
set -u
windows=$(realpath "${1:?Windows build folder}")
ici=$(dirname "$(realpath "${BASH_SOURCE[0]}")")
wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
command -v tmux >/dev/null || { echo "tmux absent : essai du comptoir sauté"; exit 77; }

travail=$(mktemp -d "${TMPDIR:-/tmp}/boutique-comptoir-wine.XXXXXX")
export WINEPREFIX="$travail/prefixe" WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe=d"
session=boutique-comptoir-$$-0
trap 'tmux -L "$session" kill-server 2>/dev/null; "$wineserver" -k 2>/dev/null; rm -rf "$travail"' EXIT
mkdir "$WINEPREFIX" "$travail/magasin"
"$wine" wineboot -i >/dev/null 2>&1
cp "$windows/boutique.exe" "$windows/comptoir.cmd" "$travail/magasin/"
PAUSE="Appuyez sur Entrée pour le client suivant\."
AVIS="ATTENTION : cette séance n'a pas tout enregistré (code 1)\. Merci d'appeler le personnel du magasin\."

reussis=0 echecs=0
verifier() {  # verifier DESCRIPTION COMMANDE...
  if "${@:2}"; then echo "ok : $1"; reussis=$((reussis + 1))
  else echo "ÉCHEC : $1"; echecs=$((echecs + 1)); ecran; fi
}
ecran() { tmux -L "$session" capture-pane -p -t "$session"; }
touches() { tmux -L "$session" send-keys -t "$session" "$@"; }
attendre() {  # attendre MOTIF: up to 30 s for a line of the screen
  for _ in $(seq 300); do ecran | grep -q "$1" && return 0; sleep 0.1; done
  return 1
}
taper() {  # taper KEY...: each once the program waits
  for k in "$@"; do touches "$k" Enter; sleep 0.5; done
}
terminaux=0
ouvrir() {  # a new terminal running the loop in the shop folder, data fresh from the sample
  tmux -L "$session" kill-server 2>/dev/null
  rm -rf "$travail/magasin/donnee"
  cp -r "$ici/../../exemple/donnee" "$travail/magasin/"
  # A server of its own each time: a new session could reach the old server while it
  # is still going away, and die with it.
  terminaux=$((terminaux + 1))
  session=boutique-comptoir-$$-$terminaux
  tmux -L "$session" new-session -d -s "$session" -x 160 -y 50 \
    "cd '$travail/magasin' && '$wine' cmd /c comptoir.cmd; echo FINI; sleep 60"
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

echo "comptoir: $reussis passed, $echecs failed"
[ "$echecs" = 0 ]
