#!/usr/bin/env bash
# The .deb that the README's package commands build, from a copy of the sources: lintian
# (default and pedantic) finds no error and no warning, and of its other tags only those
# that read French words as English typos; hardening-check says yes on the program.
#   lintian.sh SOURCES     (exit 77 = skipped without lintian or hardening-check)
set -euo pipefail
sources=$1
ici=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$ici/commun.sh"
for outil in lintian hardening-check dpkg-deb; do
  command -v "$outil" >/dev/null || { echo "$outil absent"; exit 77; }
done
tmp=$(mktemp -d "${TMPDIR:-/tmp}/boutique-lintian.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
echouer() { echo "ÉCHEC : $*" >&2; exit 1; }

copier_sources "$sources" "$tmp/sources"
commandes=$(bloc_readme "$sources/README.md" paquet)
[ -n "$commandes" ] || echouer "pas de bloc « paquet » dans README.md"
unset CXXFLAGS CPPFLAGS LDFLAGS
(cd "$tmp/sources" && bash -euo pipefail -c "$commandes") >"$tmp/construction.log" 2>&1 \
  || { cat "$tmp/construction.log"; echouer "les commandes du README"; }
deb=$(ls "$tmp"/sources/build-paquet/boutique_*.deb) || echouer "pas de .deb"

# Tags whose only complaint is a French word taken for a misspelt English one.
fautes_de_frappe='^[IP]: boutique: (spelling-error-in-[a-z-]+|typo-in-manual-page) '
for mode in "" --pedantic; do
  # Exit status 0 with any tag: only a failure of lintian itself stops here.
  rapport=$(lintian -I $mode --fail-on none "$deb" 2>"$tmp/lintian.err") \
    || { cat "$tmp/lintian.err"; echouer "lintian $mode n'a pas pu lire le paquet"; }
  [ -z "$(grep -E '^[EW]: ' <<<"$rapport")" ] \
    || echouer "lintian $mode :"$'\n'"$rapport"
  autres=$(grep -E '^[A-Z]: ' <<<"$rapport" | grep -Ev "$fautes_de_frappe" || true)
  [ -z "$autres" ] || echouer "lintian $mode, étiquettes autres que des mots français :"$'\n'"$autres"
done

dpkg-deb -x "$deb" "$tmp/arbre"
programme=$tmp/arbre/usr/bin/boutique
# Control flow protection marks a program only when every object linked into it carries
# the marks; Debian 12's C start files (Scrt1.o, crti.o) do not, so there the program's
# own objects are checked for them instead.
options=()
depart=$(g++ -print-file-name=Scrt1.o 2>/dev/null || true)
if [ -f "$depart" ] && ! readelf -n "$depart" | grep -q 'IBT, SHSTK'; then
  options+=(--nocfprotection)
  for objet in $(find "$tmp/sources/build-paquet" -name '*.o' -path '*boutique*.dir*'); do
    readelf -n "$objet" | grep -q 'x86 feature: IBT, SHSTK' \
      || echouer "$objet sans protection du flot de contrôle"
  done
fi
rapport=$(hardening-check "${options[@]}" "$programme") || echouer "hardening-check :"$'\n'"$rapport"
non=$(grep -E ': (no|unknown)' <<<"$rapport" | grep -v '(ignored)$' \
      | grep -v 'Stack clash protection: unknown' || true)
[ -z "$non" ] || echouer "hardening-check :"$'\n'"$rapport"
# hardening-check knows the probe loop of a variable-sized frame only; gcc probes a large
# fixed frame page by page (sub rsp,0x1000 then or [rsp],0): those are looked for instead.
if grep -q 'Stack clash protection: unknown' <<<"$rapport"; then
  objdump -d --no-show-raw-insn -M intel "$programme" \
    | grep -A1 -E '\ssub\s+rsp,0x1000$' | grep -qE '\sor\s+QWORD PTR \[rsp\],0x0$' \
    || echouer "aucune sonde de pile dans le programme"$'\n'"$rapport"
fi
echo "paquet propre pour lintian, programme durci : $(basename "$deb")"
