#!/usr/bin/env bash
# boutique.exe on a real console: wine gives one to a program started on a terminal, so
# tmux plays the terminal and types the keys. Checks that the password is not shown and
# turns echo off, that the console shows UTF-8 meanwhile, and that Ctrl-C gives echo and
# the code page back. WINEPREFIX must be set up already.
#   console_sous_wine.sh WINDOWS_BUILD WINE     (exit 77: no tmux)
set -u
windows=$(realpath "${1:?Windows build folder}")
wine=${2:?wine}
command -v tmux >/dev/null || { echo "tmux absent : essai de la console sauté"; exit 77; }

travail=$(mktemp -d "${TMPDIR:-/tmp}/boutique-console.XXXXXX")
session=boutique-console-$$
trap 'tmux -L "$session" kill-server 2>/dev/null; rm -rf "$travail"' EXIT
mkdir "$travail/donnee"
printf 'erxwltxh 3' >"$travail/donnee/mdp.txt"
journal=$travail/journal
tmux -L "$session" new-session -d -s "$session" -x 100 -y 40 \
  "cd '$travail' && '$wine' '$windows/tests/windows/essai_console.exe' '$windows/boutique.exe' 2>'$journal'; sleep 30"

# Waits up to 30 s for a line of the helper's log.
attendre() {
  for _ in $(seq 300); do
    grep -q "^$1" "$journal" 2>/dev/null && return 0
    sleep 0.1
  done
  echo "pas de « $1 » dans le journal :"; cat "$journal"; return 1
}
ecran() { tmux -L "$session" capture-pane -p -t "$session"; }

attendre lance || exit 1
for _ in $(seq 100); do ecran | grep -q "interface n°: *$" && break; sleep 0.1; done
tmux -L "$session" send-keys -t "$session" 1 Enter
attendre PRET || exit 1
tmux -L "$session" send-keys -t "$session" secret
sleep 1
capture=$(ecran)
tmux -L "$session" send-keys -t "$session" C-c
attendre apres || exit 1

echecs=0
verifier() {  # verifier DESCRIPTION COMMANDE...
  if "${@:2}"; then echo "ok : $1"; else echo "ÉCHEC : $1"; echecs=$((echecs + 1)); fi
}
avant=$(sed -n 's/^avant echo=1 page=\([0-9]*\)$/\1/p' "$journal")
verifier "écho présent et page de codes connue avant" test -n "$avant"
verifier "écho coupé et UTF-8 pendant le mot de passe" grep -qx "pendant echo=0 page=65001" "$journal"
verifier "« n° » affiché en UTF-8" grep -q "interface n°: 1" <<<"$capture"
verifier "mot de passe invisible" eval '! grep -q secret <<<"$capture"'
verifier "Ctrl-C termine le programme" grep -qx "fin=1" "$journal"
verifier "écho et page de codes rendus après Ctrl-C" grep -qx "apres echo=1 page=$avant" "$journal"
[ "$echecs" = 0 ] || { echo "journal :"; cat "$journal"; echo "écran :"; echo "$capture"; }
echo "console: $((6 - echecs)) passed, $echecs failed"
[ "$echecs" = 0 ]
