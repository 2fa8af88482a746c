#!/usr/bin/env bash
# Searches for patterns that are not there, next to grep -c and grep -ci on the same warm files in
# one run: 1 GiB of lorem ipsum in 80-byte lines and in 10-byte lines, patterns of common
# letters (one starting with the common q), of 2 and of 40 bytes, and of bytes above 127; tazel's
# search (scan_bench, in-process, best of three) from the top and back from the end, on as many
# threads as this process may use and on one. Run it pinned too (taskset -c 0,1 bench/scan_bench.sh): the core count it prints is
# that of the processors it may use.
#
# Usage: bench/scan_bench.sh [BUILD_DIR]   (a release build; default build/release)
# TAZEL_SCAN_BENCH_DIR holds the files (default /tmp/tazel-scan-bench, about 2 GiB); RUNS is how
# often grep runs, the best time counting (default 3).
set -euo pipefail

build=${1:-build/release}
dir=${TAZEL_SCAN_BENCH_DIR:-/tmp/tazel-scan-bench}
runs=${RUNS:-3}
scan=$(realpath "$build/bench/scan_bench")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/bench_common.sh"
mkdir -p "$dir"

# Lines of WIDTH - 1 bytes of lorem ipsum words in a shifting order, and a line feed, repeated to
# 1 GiB.
make_lorem() {
  local file=$1 width=$2
  [[ -f $file && $(stat -c %s "$file") -eq $((1 << 30)) ]] && return
  awk -v width="$width" 'BEGIN {
    n = split("lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor " \
              "incididunt ut labore et dolore magna aliqua enim ad minim veniam quis nostrud " \
              "exercitation ullamco laboris nisi aliquip ex ea commodo consequat duis aute irure " \
              "in reprehenderit voluptate velit esse cillum eu fugiat nulla pariatur excepteur " \
              "sint occaecat cupidatat non proident sunt culpa qui officia deserunt mollit anim " \
              "id est laborum", words, " ")
    w = 1
    for (line = 0; line < 65536; ++line) {
      text = ""
      while (length(text) < width - 1) { text = text words[w] " "; w = w % n + 1; w = (w * 7) % n + 1 }
      print substr(text, 1, width - 1)
    }
  }' >"$scratch/block"
  : >"$file"
  while (($(stat -c %s "$file") < (1 << 30))); do cat "$scratch/block" >>"$file"; done
  truncate -s $((1 << 30)) "$file"
}

count() { grep -c "$@" || [[ $? -eq 1 ]]; }

patterns=(needle qzxwvkj "dolore mollis" xq "lorem ipsum dolor sit amet consectetur xy"
  $'\xc3\xa9t\xc3\xa9')
cores=$(nproc)
machine
printf '%-16s %-44s %-9s %-12s %-8s %s\n' file pattern case threads seconds "vs grep"
for width in 80 10; do
  file=$dir/lorem-$width-1g.txt
  make_lorem "$file" "$width"
  cat "$file" >/dev/null # warm
  name=$(basename "$file")
  declare -A grep_time=()
  for pattern in "${patterns[@]}"; do
    found=$(count -F -- "$pattern" "$file")
    [[ $found == 0 ]] || echo "warning: '$pattern' is in $name $found times"
    grep_time[exact $pattern]=$(best_of count -F -- "$pattern" "$file")
    grep_time[any-case $pattern]=$(best_of count -F -i -- "$pattern" "$file")
    printf '%-16s %-44s %-9s %-12s %-8s\n' "$name" "'$pattern'" exact "grep -c" "${grep_time[exact $pattern]}"
    printf '%-16s %-44s %-9s %-12s %-8s\n' "$name" "'$pattern'" any-case "grep -ci" "${grep_time[any-case $pattern]}"
  done
  threads=$cores
  [[ $cores -gt 1 ]] && threads="$cores,1"
  while read -r used same direction pattern_and_rest; do
    rest=${pattern_and_rest% *}
    seconds=${rest##* }
    pattern=${rest% *}
    printf '%-16s %-44s %-9s %-12s %-8s %sx\n' "$name" "'$pattern'" "$same" "$used $direction" \
      "$seconds" "$(ratio "$seconds" "${grep_time[$same $pattern]}")"
  done < <("$scan" "$file" "$threads" "${patterns[@]}")
done
