#!/usr/bin/env bash
# Keys typed in the console window, under wine, on a terminal that tmux plays: Ctrl-Z then
# Entrée ends the input (from cmd.exe the run ends; alone on its console it still waits
# for Entrée before the window closes), the line after the hidden password ends with its
# Entrée, and keys typed ahead during a run do not close its window unread. Own prefix
# under TMPDIR.
#   fenetre_clavier_sous_wine.sh WINDOWS_BUILD     (exit 77: no tmux)
set -u
windows=$(realpath "${1:?Windows build folder}")
nom=clavier sujet="essai du clavier"
. "$(dirname "$(realpath "${BASH_SOURCE[0]}")")/console_wine.sh"
mkdir "$travail/magasin"
cp -r "$ici/../../exemple/donnee" "$travail/magasin/"
cp "$windows/boutique.exe" "$travail/magasin/"

ouvrir() {  # ouvrir COMMAND: a new terminal running it in the shop folder
  # The terminal's suspend key off: Ctrl-Z then reaches the console as the key it is on
  # Windows, instead of stopping wine.
  terminal 100 "stty susp undef; cd '$travail/magasin' && $1; echo FINI \$?; sleep 60"
}

ouvrir "'$wine' cmd /c boutique.exe"
attendre "interface n°: *$" && { touches C-z; touches Enter; }
verifier "Ctrl-Z puis Entrée : la course se termine, statut 0" attendre "^FINI 0$"
verifier "Ctrl-Z puis Entrée : pas un choix refusé" eval '! ecran | grep -q ERREUR'

ouvrir "'$wine' boutique.exe"
attendre "interface n°: *$" && { touches C-z; touches Enter; }
verifier "Ctrl-Z puis Entrée, seul sur sa console : la ligne d'attente" \
  attendre "^Appuyez sur Entrée pour fermer cette fenêtre\.$"
sleep 1
verifier "Ctrl-Z puis Entrée, seul sur sa console : attend Entrée" eval '! ecran | grep -q FINI'
touches Enter
verifier "Ctrl-Z puis Entrée, seul sur sa console : Entrée termine" attendre "^FINI 0$"

ouvrir "'$wine' boutique.exe"
attendre "interface n°: *$" && touches 1 Enter
attendre "mot de passe responsable : *$" && touches boutique Enter
attendre "bienvenue patron"
# The prompt's line holds nothing more, and the banner starts the next one.
banniere_a_part() {
  local lignes
  lignes=$(ecran | grep -A1 "^Entrer le mot de passe responsable :" | sed 's/ *$//')
  [ "$(sed -n 1p <<<"$lignes")" = "Entrer le mot de passe responsable :" ] &&
    sed -n 2p <<<"$lignes" | grep -qx -- "+-\{44\}+"
}
verifier "après le mot de passe caché, la bannière sur une ligne à elle" banniere_a_part

ouvrir "'$wine' boutique.exe"
attendre "interface n°: *$"
for k in 2 101 0 1000 1000; do touches "$k" Enter; sleep 0.5; done
# The last choice and one Entrée more, typed ahead while the run saves and says goodbye.
touches 9 Enter Enter
verifier "touches d'avance : la ligne d'attente" \
  attendre "^Appuyez sur Entrée pour fermer cette fenêtre\.$"
sleep 1
verifier "touches d'avance : la fenêtre reste, « Au revoir ! » lisible" \
  eval '! ecran | grep -q FINI && ecran | grep -q "Au revoir !"'
touches Enter
verifier "touches d'avance : une nouvelle Entrée ferme" attendre "^FINI 0$"

bilan "clavier"
