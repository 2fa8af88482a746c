#!/usr/bin/env bash
# Runs one of the libFuzzer targets for longer than the test command does, on a corpus kept in
# /tmp between runs, and prints how many inputs it ran and whether any failed.
#   tests/run_fuzzer.sh key_decoder_fuzz|settings_fuzz|error_lines_fuzz [SECONDS]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
target=${1:?"usage: tests/run_fuzzer.sh TARGET [SECONDS]"}
seconds=${2:-600}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target "$target" >/dev/null
binary=$(find build/fuzz -name "$target" -type f -perm -u+x | head -n 1)
dict=$(find src -name "$target.dict" | head -n 1)
# Inputs that once failed, kept beside the target (key_decoder_regressions/ for key_decoder_fuzz).
regressions=$(find src -path "*/${target%_fuzz}_regressions/*" -type f | paste -sd, -)
corpus=/tmp/tazel-corpus-$target
mkdir -p "$corpus"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
"$binary" -max_total_time="$seconds" -max_len=512 ${dict:+-dict="$dict"} \
  ${regressions:+-seed_inputs="$regressions"} "$corpus" >"$log" 2>&1 ||
  status=$?
grep -E "^Done [0-9]+ runs" "$log" || true
if [[ $status -ne 0 ]]; then
  grep -E "ERROR|SUMMARY|Test unit written" "$log" || tail -n 20 "$log"
  echo "$target: a failing input was found" >&2
  exit 1
fi
echo "$target: no failure"
