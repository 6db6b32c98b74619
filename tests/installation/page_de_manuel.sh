#!/usr/bin/env bash
# The manual page renders without a single warning and its name line reads cleanly.
set -euo pipefail
page=$1
command -v man >/dev/null && command -v lexgrog >/dev/null || { echo "man-db absent"; exit 77; }
avertissements=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
[ -z "$avertissements" ] || { echo "avertissements :"; echo "$avertissements"; exit 1; }
lexgrog "$page" | grep -qF 'boutique - ' || { echo "ligne NOM illisible"; exit 1; }
rendu=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null)
for section in NOM SYNOPSIS DESCRIPTION FICHIERS "PLUSIEURS TERMINAUX" SORTIE EXEMPLES "VOIR AUSSI"; do
  grep -q "^$section\$" <<<"$rendu" || { echo "section $section absente"; exit 1; }
done
echo "page de manuel propre"
