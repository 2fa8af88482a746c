#!/usr/bin/env bash
# Fails when code above src/platform/ includes an operating-system header or names a platform
# implementation: only the platform layer talks to the system. Above it the code uses the C++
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
