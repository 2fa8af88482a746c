#!/usr/bin/env bash
# Fails when mandoc's lint or man itself (as lintian runs it) has anything to say about the
# manual page.
set -euo pipefail
page="$1"
mandoc -Tlint -Wall "$page"
warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
  man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
if [[ -n "$warnings" ]]; then
  echo "$warnings"
  exit 1
fi
