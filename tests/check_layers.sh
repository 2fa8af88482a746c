#!/usr/bin/env bash
# Fails when code above src/platform/ includes an operating-system header or names a platform
# implementation (only the platform layer talks to the system), or when a layer includes one
# above it. Above it the code uses the C++
# standard library alone, whose headers have no ".h", so any "<....h>" there is a system header
# (<csignal> is the one standard header that is the system's signals). Tests may use the fakes.
set -euo pipefail
src="$1/src"
hits=$(grep -rnE '#include\s*(<([^>]+\.h|csignal)>|"platform/(posix|win32|fake)/)' "$src" \
  --include='*.cpp' --include='*.h' | grep -vE "^$src/(platform|entry)/|/tests/" || true)
if [[ -n "$hits" ]]; then
  echo "system or platform-implementation headers used above the platform layer:"
  echo "$hits"
  exit 1
fi

# Each layer includes only the layers below it, as its link line says; the tests of a layer may
# also use the shared test helpers ("support/") and what those wire together.
declare -A below=(
  [console]="platform"
  [buffer]="console platform"
  [boxes]="buffer console platform"
  [files]="boxes buffer console platform"
  [compile]="files boxes buffer console platform"
  [workspace]="compile files boxes buffer console platform"
  [app]="workspace compile files boxes buffer console platform"
)
status=0
for layer in "${!below[@]}"; do
  allowed="$layer ${below[$layer]}"
  while IFS= read -r line; do
    file=${line%%:*}
    used=$(sed -E 's/.*#include "([a-z_]+)\/.*/\1/' <<<"$line")
    [[ " $allowed " == *" $used "* ]] && continue
    [[ $file == */tests/* ]] && continue
    echo "$line: $layer may not use $used"
    status=1
  done < <(grep -rnE '#include "[a-z_]+/' "$src/$layer" --include='*.cpp' --include='*.h' || true)
done
exit $status
