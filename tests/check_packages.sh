#!/usr/bin/env bash
# Checks the packages that scripts/package made: what each holds, that the Debian package's
# editor runs from a scratch root, that its scripts register and withdraw tazel as an
# "editor" alternative, what lintian says, and that the zip's tazel.exe runs under wine.
# Usage: check_packages.sh PACKAGES_FOLDER SOURCE_FOLDER
set -euo pipefail
packages=$1
source=$2
version=$(sed -n 's/^project(tazel VERSION \([0-9.]*\) .*/\1/p' "$source/CMakeLists.txt")
deb="$packages/tazel_${version}_amd64.deb"
zip="$packages/tazel-${version}-windows-x86_64.zip"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tazel-packages.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}
expect_same() {  # what, expected, actual
  if [[ "$2" != "$3" ]]; then
    fail "$1"
    diff <(echo "$2") <(echo "$3") || true
  fi
}

echo "-- $deb"
expect_same "the Debian package's files" "./usr/bin/tazel
./usr/share/doc/tazel/README.md
./usr/share/doc/tazel/changelog.gz
./usr/share/doc/tazel/copyright
./usr/share/doc/tazel/docs/screenshot.png
./usr/share/man/man1/tazel.1.gz" "$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sort)"
expect_same "the Debian package's fields" "tazel 4.00 editors editor" \
  "$(dpkg-deb -W --showformat='${Package} ${Version} ${Section} ${Provides}' "$deb")"

dpkg -x "$deb" "$scratch/root"
expect_same "tazel --version from the package" "tazel v$version" \
  "$("$scratch/root/usr/bin/tazel" --version </dev/null)"
cmp -s <(zcat "$scratch/root/usr/share/man/man1/tazel.1.gz") "$source/doc/tazel.1" ||
  fail "the manual page in the package is not doc/tazel.1"
cmp -s "$scratch/root/usr/share/doc/tazel/README.md" "$source/README.md" ||
  fail "the README in the package is not README.md"
expect_same "the pictures the package's README shows and it lacks" "" \
  "$("$source/tests/missing_pictures.sh" "$scratch/root/usr/share/doc/tazel/README.md")"
grep -q '^License: Expat$' "$scratch/root/usr/share/doc/tazel/copyright" ||
  fail "the copyright file names no licence"

# The maintainer scripts, with an update-alternatives that only writes down how it was called.
dpkg-deb -e "$deb" "$scratch/control"
mkdir "$scratch/bin"
printf '#!/bin/sh\necho "$*" >>"%s"\n' "$scratch/calls" >"$scratch/bin/update-alternatives"
chmod +x "$scratch/bin/update-alternatives"
for step in "postinst configure" "prerm upgrade" "prerm remove"; do
  PATH="$scratch/bin:$PATH" sh "$scratch/control/${step% *}" "${step#* }" ||
    fail "$step ended with an error"
done
expect_same "the alternatives registered and withdrawn" \
  "--install /usr/bin/editor editor /usr/bin/tazel 20 --slave /usr/share/man/man1/editor.1.gz editor.1.gz /usr/share/man/man1/tazel.1.gz
--remove editor /usr/bin/tazel" "$(cat "$scratch/calls")"

if command -v lintian >/dev/null; then
  lintian --fail-on error,warning "$deb" || fail "lintian has errors or warnings"
else
  echo "lintian is not installed: not run"
fi

echo "-- $zip"
top="tazel-${version}-windows-x86_64"
expect_same "the zip's files" "$top/LICENSE
$top/README.md
$top/docs/screenshot.png
$top/tazel.exe" "$(unzip -Z1 "$zip" | grep -v '/$' | sort)"
unzip -q "$zip" -d "$scratch/zip"
expect_same "the pictures the zip's README shows and it lacks" "" \
  "$("$source/tests/missing_pictures.sh" "$scratch/zip/$top/README.md")"
if command -v wine >/dev/null; then
  expect_same "tazel.exe --version from the zip" "tazel v$version" \
    "$(wine "$scratch/zip/$top/tazel.exe" --version </dev/null | tr -d '\r')"
else
  echo "wine is not installed: tazel.exe not run"
fi

if [[ $failures -ne 0 ]]; then
  echo "$failures package checks failed"
  exit 1
fi
echo "the packages hold what they should"
