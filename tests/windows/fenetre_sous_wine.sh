#!/usr/bin/env bash
# The end of a run on a console, under wine, on a terminal that tmux plays: started alone on
# its console (wine's nearest to a double-click), boutique.exe says so and waits for Entrée
# before it ends; started from cmd.exe it ends at once (the counter loop comptoir.cmd has its
# own test, comptoir_sous_wine.sh). Own prefix under TMPDIR.
#   fenetre_sous_wine.sh WINDOWS_BUILD     (exit 77: no tmux)
set -u
windows=$(realpath "${1:?Windows build folder}")
ici=$(dirname "$(realpath "${BASH_SOURCE[0]}")")
wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
command -v tmux >/dev/null || { echo "tmux absent : essai de la fenêtre sauté"; exit 77; }

travail=$(mktemp -d "${TMPDIR:-/tmp}/boutique-fenetre.XXXXXX")
export WINEPREFIX="$travail/prefixe" WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe=d"
session=boutique-fenetre-$$-0
trap 'tmux -L "$session" kill-server 2>/dev/null; "$wineserver" -k 2>/dev/null; rm -rf "$travail"' EXIT
mkdir "$WINEPREFIX" "$travail/magasin"
"$wine" wineboot -i >/dev/null 2>&1
cp -r "$ici/../../exemple/donnee" "$travail/magasin/"
cp "$windows/boutique.exe" "$windows/comptoir.cmd" "$travail/magasin/"
vente=(2 101 0 1000 1000 9)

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
servir() {  # one customer, key by key, each once the program waits
  for k in "${vente[@]}"; do touches "$k" Enter; sleep 0.5; done
}
terminaux=0
ouvrir() {  # ouvrir COMMAND: a new terminal running it in the shop folder
  tmux -L "$session" kill-server 2>/dev/null
  # A server of its own each time: a new session could reach the old server while it
  # is still going away, and die with it.
  terminaux=$((terminaux + 1))
  session=boutique-fenetre-$$-$terminaux
  tmux -L "$session" new-session -d -s "$session" -x 100 -y 50 \
    "cd '$travail/magasin' && $1; echo FINI; sleep 60"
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

echo "fenetre: $reussis passed, $echecs failed"
[ "$echecs" = 0 ]
