# Shared by the console checks under wine: a wine prefix of their own under TMPDIR, removed
# at the end, terminals that tmux plays, and the helpers that read their screen and type on
# it. Sourced once the caller has set nom (a word for its scratch names) and sujet (what
# is skipped without tmux, exit 77).
ici=$(dirname "$(realpath "${BASH_SOURCE[0]}")")
wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
command -v tmux >/dev/null || { echo "tmux absent : $sujet sauté"; exit 77; }

travail=$(mktemp -d "${TMPDIR:-/tmp}/boutique-$nom.XXXXXX")
export WINEPREFIX="$travail/prefixe" WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe=d"
session=boutique-$nom-$$-0
trap 'tmux -L "$session" kill-server 2>/dev/null; "$wineserver" -k 2>/dev/null; rm -rf "$travail"' EXIT
mkdir "$WINEPREFIX"
"$wine" wineboot -i >/dev/null 2>&1

reussis=0 echecs=0
verifier() {  # verifier DESCRIPTION COMMANDE...
  if "${@:2}"; then echo "ok : $1"; reussis=$((reussis + 1))
  else echo "ÉCHEC : $1"; echecs=$((echecs + 1)); ecran; fi
}
bilan() {  # bilan NAME: the count, and the status of the whole check
  echo "$1: $reussis passed, $echecs failed"
  [ "$echecs" = 0 ]
}
ecran() { tmux -L "$session" capture-pane -p -t "$session"; }
touches() { tmux -L "$session" send-keys -t "$session" "$@"; }
attendre() {  # attendre MOTIF: up to 30 s for a line of the screen
  for _ in $(seq 300); do ecran | grep -q "$1" && return 0; sleep 0.1; done
  return 1
}
terminaux=0
terminal() {  # terminal WIDTH COMMAND: a new terminal running the shell command
  tmux -L "$session" kill-server 2>/dev/null
  # A server of its own each time: a new session could reach the old server while it
  # is still going away, and die with it.
  terminaux=$((terminaux + 1))
  session=boutique-$nom-$$-$terminaux
  tmux -L "$session" new-session -d -s "$session" -x "$1" -y 50 "$2"
}
