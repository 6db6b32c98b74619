# Shared by the installation scripts: the source tree copied as it stands, the README's
# marked command blocks.

# copier_sources SOURCES DEST: the working tree (new files included, build folders left
# out), with git's pointer when there is one, so that git still finds the last commit.
copier_sources() {
  mkdir -p "$2"
  if git -C "$1" rev-parse --git-dir >/dev/null 2>&1; then
    (cd "$1" && git ls-files -z -co --exclude-standard | xargs -0 cp --parents -t "$2")
    cp -a "$1/.git" "$2/"
  else
    (cd "$1" && find . -path './build*' -prune -o -type f -print0 | xargs -0 cp --parents -t "$2")
  fi
}

# bloc_readme README NAME: the commands of the block that follows "<!-- commandes : NAME -->",
# without the indentation of its fence (a block inside a list item is indented).
bloc_readme() {
  awk -v marque="<!-- commandes : $2 -->" '
    { ligne = $0; sub(/^ +/, "", ligne) }
    ligne == marque { dedans = 1; next }
    dedans && ligne ~ /^```/ {
      if (ouvert) exit
      ouvert = 1; retrait = length($0) - length(ligne); next
    }
    dedans && ouvert {
      for (i = 0; i < retrait && substr($0, 1, 1) == " "; i++) $0 = substr($0, 2)
      print
    }' "$1"
}
