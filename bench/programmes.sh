# Sourced by the benchmarks: the program measured and, when given, a reference build of it
# measured the same way.   SCRIPT [BOUTIQUE [REFERENCE]]   (default build/boutique)
racine=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
boutique=$(realpath "${1:-$racine/build/boutique}")
[ -x "$boutique" ] || { echo "no program at $boutique (build it first)" >&2; exit 2; }
reference=""
if [ -n "${2:-}" ]; then
  reference=$(realpath "$2")
  [ -x "$reference" ] || { echo "no program at $reference" >&2; exit 2; }
fi
