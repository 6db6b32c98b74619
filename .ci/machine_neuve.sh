#!/usr/bin/env bash
# A fresh Debian 12: a minimal tree made by debootstrap, the sources copied in, then the
# README's commands as the README has them (read from it, so the two cannot drift): the
# package install, the demo, the tests (none may be skipped), the package build, then the
# shop's installation as an installer types it: the .deb, the shop folder, a manager's
# login, both backups and the forgotten-password step.
# Needs root (debootstrap, namespaces) and the Debian mirror; elsewhere says why it skips.
#   .ci/machine_neuve.sh            mirror: BOUTIQUE_MIROIR, else the system's, else deb.debian.org
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
sources=$PWD
. tests/installation/commun.sh

sauter() { echo "== Machine neuve : sautée, $*"; exit 0; }
[ "$(id -u)" = 0 ] || sauter "il faut être root (debootstrap, espaces de noms)"
command -v debootstrap >/dev/null || sauter "debootstrap n'est pas installé"
miroir=${BOUTIQUE_MIROIR:-}
if [ -z "$miroir" ]; then
  miroir=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.sources /etc/apt/sources.list.d/*.list \
             2>/dev/null | sed -n -e 's/^URIs: *\(http[^ ]*\/debian\)\/*$/\1/p' \
                                -e 's/^deb  *\(http[^ ]*\/debian\)\/*  *bookworm .*/\1/p' | head -1 || true)
fi
miroir=${miroir:-http://deb.debian.org/debian}
hote=$(sed -E 's|^https?://([^/:]+).*|\1|' <<<"$miroir")
port=$(sed -nE 's|^https?://[^/:]+:([0-9]+).*|\1|p' <<<"$miroir")
[ -n "$port" ] || { [[ $miroir == https:* ]] && port=443 || port=80; }
timeout 20 bash -c "exec 3<>/dev/tcp/$hote/$port" 2>/dev/null \
  || sauter "le miroir $miroir est injoignable"

debut=$(date +%s)
travail=$(mktemp -d "${TMPDIR:-/tmp}/boutique-machine-neuve.XXXXXX")
trap 'rm -rf "$travail"' EXIT
racine=$travail/racine
echo "== Machine neuve : debootstrap de Debian 12 (minbase) depuis $miroir"
debootstrap --variant=minbase bookworm "$racine" "$miroir" >"$travail/debootstrap.log" 2>&1 \
  || { tail -20 "$travail/debootstrap.log"; echo "échec : debootstrap" >&2; exit 1; }
cp /etc/resolv.conf "$racine/etc/resolv.conf"

# The sources as they stand, in git as a newcomer's clone would be, in a folder every
# account can cross, as the README asks (the security tests run the program as others).
copier_sources "$sources" "$racine/usr/local/src/boutique"
rm -rf "$racine/usr/local/src/boutique/.git"
git -C "$racine/usr/local/src/boutique" init -q
git -C "$racine/usr/local/src/boutique" add -A
GIT_AUTHOR_DATE="@$(git -C "$sources" log -1 --format=%ct)" GIT_COMMITTER_DATE="@$(git -C "$sources" log -1 --format=%ct)" \
  git -C "$racine/usr/local/src/boutique" -c user.name=ci -c user.email=ci@localhost commit -qm sources

# The README's blocks, each a script of its own, readable by the shop's accounts too.
mkdir -p "$racine/tmp/blocs"
for bloc in installer demo tests paquet "installer le paquet" magasin "sauvegarde root" \
            "sauvegarde responsable" "mot de passe oublié"; do
  fichier=$racine/tmp/blocs/${bloc// /_}.sh
  bloc_readme README.md "$bloc" >"$fichier"
  [ -s "$fichier" ] || { echo "échec : README.md n'a pas de bloc « $bloc »" >&2; exit 1; }
done
chmod -R a+rX "$racine/tmp/blocs"
cp .ci/machine_neuve_dedans.sh "$racine/tmp/blocs/dedans.sh"

# A mount and process namespace whose root is the tree itself (pivot_root, not chroot: the
# tests make user namespaces, which a chrooted process may not); at most 8 processors, as
# the machine is shared; nproc then says 8 to the README's commands.
processeurs=$(( $(nproc) < 8 ? $(nproc) : 8 ))
taskset -c "0-$((processeurs - 1))" unshare --mount --pid --fork --kill-child bash -euo pipefail -c '
  r=$1
  mount --make-rprivate /
  mount --bind "$r" "$r"
  mount -t proc proc "$r/proc"
  mount --rbind /dev "$r/dev"
  mount --rbind /sys "$r/sys"
  cd "$r"
  mkdir -p ancienne_racine
  pivot_root . ancienne_racine
  cd /
  umount -l /ancienne_racine
  rmdir /ancienne_racine
  exec env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    TERM=dumb bash -euo pipefail /tmp/blocs/dedans.sh' _ "$racine"
echo "== Machine neuve réussie en $(( $(date +%s) - debut )) s"
