#!/usr/bin/env bash
# Fails when code above src/platform/ includes an operating-system header or names a platform
# implementation: only the platform layer talks to the system. Tests may use the fakes.
set -euo pipefail
src="$1/src"
system_headers='windows\.h|winbase\.h|wincon\.h|unistd\.h|termios\.h|fcntl\.h|pty\.h|signal\.h|poll\.h|dirent\.h|fnmatch\.h|sys/[a-z_]+\.h|csignal'
hits=$(grep -rnE "#include\s*<($system_headers)>" "$src" --include='*.cpp' --include='*.h' |
  grep -vE "^$src/(platform|entry)/|/tests/" || true)
hits+=$(grep -rnE '#include\s*"platform/(posix|win32|fake)/' "$src" --include='*.cpp' --include='*.h' |
  grep -vE "^$src/(platform|entry)/|/tests/" || true)
if [[ -n "$hits" ]]; then
  echo "system or platform-implementation headers used above the platform layer:"
  echo "$hits"
  exit 1
fi
