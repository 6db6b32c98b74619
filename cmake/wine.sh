#!/bin/sh
# Runs a Windows program under wine for the tests: in WINEPREFIX, or else a prefix of this
# user's own under TMPDIR, made once; wine's own log kept off standard error.
set -u
: "${WINEPREFIX:=${TMPDIR:-/tmp}/boutique-wine-$(id -u)}"
export WINEPREFIX
export WINEDEBUG="${WINEDEBUG:--all}"
wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
if [ ! -d "$WINEPREFIX/drive_c" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  # Test runs start side by side: only one of them makes the prefix.
  flock "$WINEPREFIX.verrou" sh -c '[ -d "$WINEPREFIX/drive_c" ] || "$1" wineboot -i >/dev/null 2>&1' sh "$wine"
fi
exec "$wine" "$@"
