# Sourced by the test scripts: like the test programs (commun/plafond_posix.cpp), a script
# caps every file it and the programs it starts write, so that a program printing without
# end is stopped at once (SIGXFSZ) with a few MiB on the disk at most.
PLAFOND_OCTETS=$((4 << 20))
ulimit -f $((PLAFOND_OCTETS / 1024))
ulimit -c 0
# The same bits on every machine for the files the tests write: a password file its group
# may write, as a umask of 002 would leave it, is refused by the login.
umask 022

# plafond_atteint FILE...: true, saying so on standard error, when one of the files reached
# the cap; each such file is cut to its first 16 KiB.
plafond_atteint() {
  local f atteint=1
  for f; do
    if [ -f "$f" ] && [ "$(stat -c %s "$f")" -ge "$PLAFOND_OCTETS" ]; then
      truncate -s 16K "$f"
      echo "ÉCHEC : plafond de sortie atteint (4 Mio) dans $f : le programme écrit sans fin" >&2
      atteint=0
    fi
  done
  return $atteint
}
