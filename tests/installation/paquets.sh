#!/usr/bin/env bash
# The packages cpack makes from this build: a .deb and a .tar.gz, each with the program,
# its manual page, the sample data and the licence; the .deb with its name, version,
# section, description, and the libraries of a dynamic program as dependencies, and the
# counter loop listed in /etc/shells from its install to its removal.
#   paquets.sh CPACK BUILD_DIR VERSION     (exit 77 = skipped without dpkg-deb)
set -euo pipefail
cpack_bin=$1
construction=$2
version=$3
command -v dpkg-deb >/dev/null || { echo "dpkg-deb absent"; exit 77; }
tmp=$(mktemp -d "${TMPDIR:-/tmp}/boutique-paquets.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
echouer() { echo "ÉCHEC : $*" >&2; exit 1; }

"$cpack_bin" --config "$construction/CPackConfig.cmake" -B "$tmp" >"$tmp/cpack.log" 2>&1 \
  || { cat "$tmp/cpack.log"; echouer "cpack"; }
deb=$(ls "$tmp"/boutique_"$version"_*.deb) || echouer "pas de .deb"
tgz=$(ls "$tmp"/boutique-"$version"-*.tar.gz) || echouer "pas de .tar.gz"

contenu_deb=$(dpkg-deb -c "$deb" | awk '{ print $NF }')
contenu_tgz=$(tar tzf "$tgz")
for f in bin/boutique bin/boutique-comptoir share/man/man1/boutique.1.gz \
         share/boutique/exemple/donnee/articles.txt share/boutique/exemple/donnee/client.txt \
         share/boutique/exemple/donnee/mdp.txt share/doc/boutique/copyright \
         share/doc/boutique/changelog.gz; do
  grep -qx "\./usr/$f" <<<"$contenu_deb" || echouer ".deb sans /usr/$f"
  grep -qx "boutique-$version-[^/]*/$f" <<<"$contenu_tgz" || echouer ".tar.gz sans $f"
done
# Sample files readable by all in both, as under any share/. The listings are kept first:
# grep -q leaving early would fail the pipe (pipefail).
modes_deb=$(dpkg-deb -c "$deb")
modes_tgz=$(tar tvzf "$tgz")
grep -q '^-rw-r--r-- .*/exemple/donnee/mdp.txt$' <<<"$modes_deb" || echouer "mdp.txt du .deb en $(grep mdp.txt <<<"$modes_deb")"
grep -q '^-rw-r--r-- .*/exemple/donnee/mdp.txt$' <<<"$modes_tgz" || echouer "mdp.txt du .tar.gz en $(grep mdp.txt <<<"$modes_tgz")"

champ() { dpkg-deb -f "$deb" "$1"; }
[ "$(champ Package)" = boutique ] || echouer "Package: $(champ Package)"
[ "$(champ Version)" = "$version" ] || echouer "Version: $(champ Version)"
[ "$(champ Section)" = misc ] || echouer "Section: $(champ Section)"
[ -n "$(champ Description)" ] || echouer "pas de Description"
# The maintainer the build was given (the project's default otherwise), with an address.
mainteneur=$(sed -n 's/^BOUTIQUE_MAINTENEUR:STRING=//p' "$construction/CMakeCache.txt")
[ "$(champ Maintainer)" = "$mainteneur" ] || echouer "Maintainer: $(champ Maintainer)"
grep -qE '^[^<>]+ <[^<>@ ]+@[^<>@ ]+>$' <<<"$(champ Maintainer)" || echouer "Maintainer sans adresse"
# A dynamic program depends on the C and C++ libraries; a static one on nothing.
binaire=$construction/boutique
if readelf -d "$binaire" | grep NEEDED >/dev/null; then
  for bibliotheque in libc6 libstdc++6; do
    grep -q "$bibliotheque" <<<"$(champ Depends)" || echouer "Depends sans $bibliotheque : $(champ Depends)"
  done
else
  [ -z "$(champ Depends)" ] || echouer "programme statique, mais Depends: $(champ Depends)"
fi
# Installed into a scratch root whose /etc/shells lists other shells, twice (a reinstall
# configures again), then removed: the loop is listed once while installed, and the other
# lines stay as they were. As root dpkg itself does it (maintainer scripts run outside a
# chroot, with DPKG_ROOT); otherwise the package's scripts are run as dpkg would run them.
racine=$tmp/racine
mkdir -p "$racine/etc" "$racine/var/lib/dpkg/info" "$racine/var/lib/dpkg/updates"
: >"$racine/var/lib/dpkg/status"
coquilles=$'# /etc/shells: valid login shells\n/bin/sh\n/usr/bin/bash\n/usr/bin/boutique-comptoirs'
printf '%s\n' "$coquilles" >"$racine/etc/shells"
dpkg-deb -e "$deb" "$tmp/controle"
for script in postinst postrm; do
  [ "$(stat -c %a "$tmp/controle/$script")" = 755 ] || echouer "$script en $(stat -c %a "$tmp/controle/$script")"
done
paquet() {  # paquet install|remove
  if [ "$(id -u)" = 0 ]; then
    local action=-i
    [ "$1" = remove ] && action=-r
    dpkg --root="$racine" --force-script-chrootless --force-depends "$action" \
      "$([ "$1" = remove ] && echo boutique || echo "$deb")" >>"$tmp/dpkg.log" 2>&1
  elif [ "$1" = install ]; then
    DPKG_ROOT=$racine "$tmp/controle/postinst" configure ""
  else
    DPKG_ROOT=$racine "$tmp/controle/postrm" remove
  fi || { cat "$tmp/dpkg.log" 2>/dev/null; echouer "dpkg $1 dans $racine"; }
}
for _ in 1 2; do
  paquet install
  [ "$(cat "$racine/etc/shells")" = "$coquilles"$'\n/usr/bin/boutique-comptoir' ] \
    || echouer "/etc/shells après l'installation :"$'\n'"$(cat "$racine/etc/shells")"
done
paquet remove
[ "$(cat "$racine/etc/shells")" = "$coquilles" ] \
  || echouer "/etc/shells après la désinstallation :"$'\n'"$(cat "$racine/etc/shells")"
echo "paquets vérifiés : $(basename "$deb") $(basename "$tgz")"
