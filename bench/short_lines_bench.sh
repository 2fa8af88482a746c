#!/usr/bin/env bash
# The short-lines benchmark, run by hand: 1 GiB of short lines (10 bytes each unless WIDTH says),
# where the row index weighs most. On the same warm file and in one run: wc -l, read_floor on as
# many threads as may run, grep -c of an absent pattern and save_floor (write, fsync, rename,
# fsync of the folder), then tazel opening the file in a pseudo-terminal: the first screen,
# Ctrl+End and the peak resident size; a search for the absent pattern; a change at the top, and
# the same saved. Each build given is measured in the same run, so that a change shows next to
# what it replaces. PIN="0,1" runs every command, the references too, on those CPUs only
# (taskset).
#
# Usage: bench/short_lines_bench.sh [BUILD_DIR...]   (release builds; default build/release)
# TAZEL_BENCH_DIR holds the file (default /tmp/tazel-short-lines; the file is deleted after the
# run); RUNS is how often each command runs, the best time counting (default 3).
set -euo pipefail

builds=("${@:-build/release}")
dir=${TAZEL_BENCH_DIR:-/tmp/tazel-short-lines}
runs=${RUNS:-3}
width=${WIDTH:-10}
pin=${PIN:-}
drive=$(realpath "${builds[0]}/bench/editor_drive")
save_floor=$(realpath "${builds[0]}/bench/save_floor")
read_floor=$(realpath "${builds[0]}/bench/read_floor")
drive_timeout=900
scratch=$(mktemp -d)
mkdir -p "$dir"
file=$dir/lines-$width.txt
trap 'rm -rf "$scratch" "$file"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/bench_common.sh"

pinned=()
[[ -n $pin ]] && pinned=(taskset -c "$pin")
count=$(((1 << 30) / width))
digits=$((width - 1))
seq -f "%0${digits}.0f" 1 "$count" >"$file"
size=$(stat -c %s "$file")
first=$(printf "%0${digits}d" 1)
last=$(printf "%0${digits}d" "$count")
cat "$file" >/dev/null # warm

report() { printf '%-14s %-24s %s\n' "$@"; }
# grep -c with its exit status 1 (nothing found) taken as the count it is.
absent() { "${pinned[@]}" grep -c needle "$file" || [[ $? -eq 1 ]]; }
best_save_floor() {
  local best='' took
  for ((i = 0; i < runs; i++)); do
    cp "$file" "$scratch/copy"
    sync "$scratch/copy"
    took=$("${pinned[@]}" "$save_floor" "$file" "$scratch/copy") || continue
    if [[ -z $best ]] || (($(echo "$took < $best" | bc))); then best=$took; fi
  done
  rm -f "$scratch/copy"
  echo "$best"
}
# The smallest over the runs of a sum of drive_editor's fields: STEPS... -- EXPRESSION, which is
# bc over $1, $2... (the driver's time stamps, then the peak resident size). The editor opens the
# file itself, or with EDIT=1 a synced copy of it, as a save needs.
best_drive() {
  local steps=() expression best='' result took stamps target=$file
  while [[ $1 != -- ]]; do steps+=("$1"); shift; done
  expression=$2
  for ((i = 0; i < runs; i++)); do
    if [[ ${EDIT:-0} == 1 ]]; then
      target=$scratch/edit
      cp "$file" "$target"
      sync "$target"
    fi
    result=$(drive_editor "${steps[@]}" -- "${pinned[@]}" "$tazel" "$target")
    [[ $result == failed ]] && { echo failed; return; }
    read -r -a stamps <<<"$result"
    took=$expression
    for k in "${!stamps[@]}"; do took=${took//\$$((k + 1))/${stamps[$k]}}; done
    took=$(echo "$took" | bc)
    if [[ -z $best ]] || (($(echo "$took < $best" | bc))); then best=$took; fi
  done
  rm -f "$scratch/edit"
  echo "$best"
}

machine
echo "file: $count lines of $width bytes, $size bytes${pin:+; pinned to CPUs $pin}"
wc_time=$(best_of "${pinned[@]}" wc -l "$file")
grep_time=$(best_of absent)
floor_time=$(best_save_floor)
threads=$("${pinned[@]}" nproc)
read_time=$(for ((i = 0; i < runs; i++)); do "${pinned[@]}" "$read_floor" "$file" "$threads"; done |
  awk 'NR == 1 || $1 < best { best = $1 } END { print best }')
report "wc -l" "time" "$wc_time"
report "read floor" "$threads threads" "$read_time"
report "grep -c" "absent pattern" "$grep_time"
report "save floor" "write+fsync+rename" "$floor_time"
for k in "${!builds[@]}"; do
  tazel=$(realpath "${builds[$k]}/tazel")
  label="build $((k + 1))"
  echo "$label: ${builds[$k]}"
  shown=$(best_drive wait="$first" key=Alt+x exit -- '$1')
  at_end=$(best_drive wait="$first" key=Ctrl+End wait="$last" key=Alt+x exit -- '$2 - $1')
  peak=$(best_drive wait="$first" key=Ctrl+End wait="$last" key=Alt+x exit -- '$4')
  found=$(best_drive wait="$first" key=Ctrl+F5 key=Alt+s wait="find:" type=needle key=Enter \
    wait="pattern not found" key=Alt+x exit -- '$3 - $2')
  typed=$(best_drive wait="$first" type=x wait="x$first" key=Alt+x wait="before exit" type=n \
    exit -- '$2 - $1')
  saved=$(EDIT=1 best_drive wait="$first" type=x wait="x$first" key=Ctrl+s wait="save successful" \
    key=Alt+x exit -- '$3 - $2')
  report "$label" "first screen" \
    "$shown ($(ratio "$shown" "$wc_time") x wc -l, $(ratio "$shown" "$read_time") x read floor)"
  report "$label" "Ctrl+End" "+$(seconds "$at_end")"
  report "$label" "peak KiB" "$peak ($(ratio "$((peak * 1024))" "$size") x size)"
  report "$label" "search, absent" "$(seconds "$found") ($(ratio "$found" "$grep_time") x grep -c)"
  report "$label" "first change at the top" "+$(seconds "$typed")"
  report "$label" "save after a change" "$(seconds "$saved") ($(ratio "$saved" "$floor_time") x save floor)"
done
