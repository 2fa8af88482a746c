#!/usr/bin/env bash
# Installs a build into a scratch prefix and checks what lands where: the editor in bin/, its
# manual page in share/man/man1/, the README, the picture it shows and the licence in
# share/doc/tazel/, nothing else.
# Usage: check_install.sh BUILD_FOLDER
set -euo pipefail
prefix=$(mktemp -d "${TMPDIR:-/tmp}/tazel-install.XXXXXX")
trap 'rm -rf "$prefix"' EXIT
cmake --install "$1" --prefix "$prefix" >/dev/null
expected="bin/tazel
share/doc/tazel/LICENSE
share/doc/tazel/README.md
share/doc/tazel/docs/screenshot.png
share/man/man1/tazel.1"
actual=$(cd "$prefix" && find . -type f | sed 's|^\./||' | sort)
if [[ "$actual" != "$expected" ]]; then
  echo "installed:"
  echo "$actual"
  echo "expected:"
  echo "$expected"
  exit 1
fi
missing=$("$(dirname "$0")/missing_pictures.sh" "$prefix/share/doc/tazel/README.md")
if [[ -n "$missing" ]]; then
  echo "the installed README shows pictures that are not installed: $missing"
  exit 1
fi
"$prefix/bin/tazel" --version </dev/null
MANPATH="$prefix/share/man" man -w tazel
