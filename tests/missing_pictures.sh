#!/usr/bin/env bash
# Prints each picture that a README links (![text](path)) and that is missing beside it.
# Usage: readme_pictures.sh README
set -euo pipefail
folder=$(dirname "$1")
grep -o '!\[[^]]*\]([^)]*)' "$1" | sed 's/.*](\([^)]*\))/\1/' | while IFS= read -r picture; do
  [[ -f "$folder/$picture" ]] || echo "$picture"
done
