#!/usr/bin/env bash
# The manual page renders without a single warning, through man-db and through plain groff
# (no preprocessor: every byte must be one groff reads), and its name line reads cleanly.
set -euo pipefail
page=$1
command -v man >/dev/null && command -v lexgrog >/dev/null || { echo "man-db absent"; exit 77; }
avertissements=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
[ -z "$avertissements" ] || { echo "avertissements :"; echo "$avertissements"; exit 1; }
avertissements=$(groff -man -ww -z "$page" 2>&1)
[ -z "$avertissements" ] || { echo "avertissements de groff :"; echo "$avertissements"; exit 1; }
noms=$(lexgrog "$page")
for nom in boutique boutique-comptoir; do
  grep -qF "\"$nom - " <<<"$noms" || { echo "ligne NOM sans $nom : $noms"; exit 1; }
done
rendu=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null)
for section in NOM SYNOPSIS DESCRIPTION FICHIERS "PLUSIEURS TERMINAUX" SORTIE EXEMPLES "VOIR AUSSI"; do
  grep -q "^$section\$" <<<"$rendu" || { echo "section $section absente"; exit 1; }
done
echo "page de manuel propre"
