#!/usr/bin/env bash
# Fails when code above src/platform/ includes an operating-system header or names a platform
# implementation (only the platform layer talks to the system), or when a layer includes one
# above it. Above it the code uses the C++ standard library alone, whose headers have no ".h",
# so any "<....h>" there is a system header (<csignal> is the one standard header that is the
# system's signals). Tests may use the fakes.
set -euo pipefail
src=$(realpath "$1/src")
hits=$(grep -rnE '#include\s*(<([^>]+\.h|csignal)>|"([^"]*/)?platform/(posix|win32|fake)/)' \
  "$src" --include='*.cpp' --include='*.h' | grep -vE "^$src/(platform|entry)/|/tests/" || true)
if [[ -n "$hits" ]]; then
  echo "system or platform-implementation headers used above the platform layer:"
  echo "$hits"
  exit 1
fi

# The folder under src/ of the file a quoted include names, found as the compiler finds it:
# beside the including file first, then under src/; "outside" when it is neither.
included_layer() {
  local found
  found=$(realpath -m "$(dirname "$1")/$2")
  [[ -e $found ]] || found=$(realpath -m "$src/$2")
  if [[ $found != "$src"/*/* ]]; then
    echo outside
    return
  fi
  found=${found#"$src"/}
  echo "${found%%/*}"
}

# Each layer includes only the layers below it, as its link line says, in every spelling of an
# include ("files/ebuf.h", "../files/ebuf.h", "ebuf.h"); the tests of a layer may also use the
# shared test helpers ("support/") and what those wire together.
declare -A below=(
  [platform]=""
  [console]="platform"
  [buffer]="console platform"
  [boxes]="buffer console platform"
  [files]="boxes buffer console platform"
  [compile]="files boxes buffer console platform"
  [workspace]="compile files boxes buffer console platform"
  [app]="workspace compile files boxes buffer console platform"
  [entry]="app workspace compile files boxes buffer console platform"
)
status=0
for layer in "${!below[@]}"; do
  allowed="$layer ${below[$layer]}"
  while IFS=: read -r file number text; do
    [[ $file == */tests/* ]] && continue
    name=$(sed -E 's/^\s*#\s*include\s*"([^"]+)".*/\1/' <<<"$text")
    used=$(included_layer "$file" "$name")
    [[ " $allowed " == *" $used "* ]] && continue
    echo "$file:$number: $layer may not use $used ($name)"
    status=1
  done < <(grep -rnE '^\s*#\s*include\s*"' "$src/$layer" --include='*.cpp' --include='*.h' || true)
done
exit $status
