#!/usr/bin/env bash
# The editor benchmark, run by hand. On the same warm files and in one run: wc -l and a plain
# read of the file into fresh memory on one thread and on as many threads as there are cores (the
# floors of this run: a machine's memory costs vary from run to run), then tazel opening the file
# in a pseudo-terminal, showing the first screen, going to the end (Ctrl+End) and exiting, with
# its peak resident size; then a change at the top saved, next to save_floor (the same durable
# save in plain C calls: write, fsync, rename, fsync of the folder). The files:
# 1 GiB and 10 GiB of 80-byte lines (made for the run and deleted after it), 100 MB of the same
# lines and one 100 MB line (kept for the next run). Last, a keystroke inside the 100 MB line,
# next to one in an 80-byte line. editor_drive times each screen as the user would wait for it;
# vim and nano do the same on the smaller files where they are installed.
#
# Usage: bench/editor_bench.sh [BUILD_DIR]   (a release build; default build/release)
# TAZEL_EDITOR_BENCH_DIR holds the files (default /tmp/tazel-editor-bench); RUNS is how often
# each fast command runs, the best time counting (default 3); OTHERS=0 leaves vim and nano out;
# HUGE=0 leaves the 10 GiB file out (it needs 32 GB of disk and 12 GB of memory).
set -euo pipefail

build=${1:-build/release}
dir=${TAZEL_EDITOR_BENCH_DIR:-/tmp/tazel-editor-bench}
runs=${RUNS:-3}
others=${OTHERS:-1}
huge=${HUGE:-1}
tazel=$(realpath "$build/tazel")
drive=$(realpath "$build/bench/editor_drive")
drive_timeout=900
floor=$(realpath "$build/bench/read_floor")
save_floor=$(realpath "$build/bench/save_floor")
buffer_bench=$(realpath "$build/bench/buffer_bench")
cores=$(nproc)
scratch=$(mktemp -d)
mkdir -p "$dir"
big=$dir/lines-1g.txt
bigger=$dir/lines-10g.txt
lines=$dir/lines-100m.txt
line=$dir/line-100m.txt
trap 'rm -rf "$scratch" "$big" "$bigger"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/bench_common.sh"

# Lines of 79 digits and a line feed, numbered from 1, so that the first and the last line can
# each be told on the screen.
line_text() { printf '%079d' "$1"; }
make_lines() {
  local file=$1 count=$2
  [[ -f $file && $(stat -c %s "$file") -eq $((count * 80)) ]] && return
  seq -f '%079.0f' 1 "$count" >"$file"
}
# Nine copies of the 1 GiB file, then the lines that follow, numbered on: 10 GiB, its last line
# seen nowhere else.
make_ten_times() {
  local count=$1
  { for _ in 1 2 3 4 5 6 7 8 9; do cat "$big"; done
    seq -f '%079.0f' $((9 * count + 1)) $((10 * count)); } >"$bigger"
}
# One line without a line end: Ctrl+End goes to its very end.
make_line() {
  local file=$1 size=$2 head=first-of-the-line tail=end-of-the-line
  [[ -f $file && $(stat -c %s "$file") -eq $size ]] && return
  { printf %s "$head"; head -c $((size - ${#head} - ${#tail})) /dev/zero | tr '\0' x; printf %s "$tail"; } >"$file"
}

big_lines=13421772 # 1,073,741,760 bytes, 64 short of 1 GiB
make_lines "$big" $big_lines
files=("$big")
if [[ $huge == 1 ]]; then
  make_ten_times $big_lines
  files+=("$bigger")
fi
make_lines "$lines" 1250000 # 100,000,000 bytes
make_line "$line" 100000000
files+=("$lines" "$line")

# The best of read_floor's own times over the runs.
best_floor() {
  local best='' took
  for ((i = 0; i < runs; i++)); do
    read -r took _ < <("$floor" "$1" "$2")
    if [[ -z $best ]] || (($(echo "$took < $best" | bc))); then best=$took; fi
  done
  echo "$best"
}

# The best of save_floor's own times over the runs, each saving over a synced copy as the editor
# saves over the file it edits.
best_save_floor() {
  local best='' took
  for ((i = 0; i < runs; i++)); do
    cp "$1" "$scratch/copy"
    sync "$scratch/copy"
    took=$("$save_floor" "$1" "$scratch/copy") || continue
    if [[ -z $best ]] || (($(echo "$took < $best" | bc))); then best=$took; fi
  done
  rm -f "$scratch/copy"
  echo "$best"
}

# The keys of each editor: go to the end of the file, quit without saving, save.
editor_keys() {
  case $1 in
    tazel) end=(key=Ctrl+End) quit=(key=Alt+x) save=(key=Ctrl+s wait="save successful") ;;
    vim) end=(key=Ctrl+End) quit=(type=$':q!\r') save=(key=Escape type=$':w\r' wait=written) ;;
    nano) end=(key=Ctrl+End key=End) quit=(key=Ctrl+x) save=(key=Ctrl+s wait=Wrote) ;;
  esac
}

editor_command() {
  case $1 in
    tazel) command=("$tazel") ;;
    vim) command=(vim -u NONE -i NONE -n -N -c 'set nowrap nofixeol') ;;
    nano) command=(nano --ignorercfiles --nonewlines) ;;
  esac
}

report() { printf '%-15s %-10s %-22s %s\n' "$@"; }

machine
report file tool "what" "seconds / KiB"
for file in "${files[@]}"; do
  name=$(basename "$file")
  size=$(stat -c %s "$file")
  cat "$file" >/dev/null # warm
  if [[ $file == "$line" ]]; then
    first=first-of-the-line last=end-of-the-line
  else
    first=$(line_text 1) last=$(line_text $((size / 80)))
  fi
  editors=(tazel)
  if [[ $others == 1 && $size -le $((1 << 30)) ]]; then
    command -v vim >/dev/null && editors+=(vim)
    command -v nano >/dev/null && editors+=(nano)
  fi
  wc_time=$(best_of wc -l "$file")
  report "$name" "wc -l" "time" "$wc_time"
  report "$name" "read" "1 thread" "$(best_floor "$file" 1)"
  report "$name" "read" "$cores threads" "$(best_floor "$file" "$cores")"
  replace_time=$(best_save_floor "$file")
  report "$name" "save floor" "write+fsync+rename" "${replace_time:-failed}"
  for editor in "${editors[@]}"; do
    editor_keys "$editor"
    editor_command "$editor"
    # Open, first screen, end, exit: the fastest of the runs for tazel, one run for the others.
    tries=$([[ $editor == tazel ]] && echo "$runs" || echo 1)
    best=
    for ((i = 0; i < tries; i++)); do
      result=$(drive_editor wait="$first" "${end[@]}" wait="$last" "${quit[@]}" exit -- \
        "${command[@]}" "$file")
      read -r shown at_end ended peak <<<"$result"
      if [[ $result == failed ]]; then best="failed - - -"; break; fi
      if [[ -z $best ]] || (($(echo "$shown < ${best%% *}" | bc))); then
        best="$shown $at_end $ended $peak"
      fi
    done
    read -r shown at_end ended peak <<<"$best"
    if [[ $shown == failed ]]; then
      report "$name" "$editor" "open" "failed"
      continue
    fi
    report "$name" "$editor" "first screen" "$shown ($(ratio "$shown" "$wc_time") x wc -l)"
    report "$name" "$editor" "at the end" \
      "$at_end (+$(printf '%.0f' "$(echo "($at_end - $shown) * 1000" | bc)") ms)"
    report "$name" "$editor" "exited" "$ended"
    report "$name" "$editor" "peak KiB" "$peak ($(ratio "$((peak * 1024))" "$size") x size)"
    # A change at the top, saved: the time from the change shown to the save reported, the
    # fastest of the runs for tazel. The copy is on disk first, so that writing it back does
    # not hold up the save.
    [[ $editor == vim ]] && type_x=(type=ix) || type_x=(type=x)
    best=
    for ((i = 0; i < tries; i++)); do
      cp "$file" "$scratch/edit"
      sync "$scratch/edit"
      result=$(drive_editor wait="$first" "${type_x[@]}" wait="x$first" "${save[@]}" \
        "${quit[@]}" exit -- "${command[@]}" "$scratch/edit")
      read -r shown changed saved ended peak <<<"$result"
      if [[ $result == failed ]]; then best=failed; break; fi
      [[ $(head -c 1 "$scratch/edit") == x && $(stat -c %s "$scratch/edit") -eq $((size + 1)) ]] ||
        report "$name" "$editor" "save" "WRONG CONTENTS"
      took=$(echo "$saved - $changed" | bc)
      if [[ -z $best ]] || (($(echo "$took < $best" | bc))); then best=$took; fi
    done
    rm -f "$scratch/edit"
    if [[ $best == failed ]]; then
      report "$name" "$editor" "save" "failed"
    else
      floor_ratio=$([[ -n $replace_time ]] && echo "$(ratio "$best" "$replace_time") x save floor" || echo "no floor")
      report "$name" "$editor" "save" "$(seconds "$best") ($floor_ratio)"
    fi
  done
  [[ $file == "$bigger" ]] && rm -f "$bigger"
done

# A keystroke with its redraw inside a 100 MB line and inside an 80-byte one (in microseconds).
"$buffer_bench" --benchmark_filter='keystroke_in_(a_100_mb|an_80_byte)_row' \
  --benchmark_format=csv 2>/dev/null | tr -d '"' |
  awk -F, '$1 ~ /keystroke_in_a_100_mb_row/ { row = $3 } $1 ~ /keystroke_in_an_80_byte_row/ { short = $3 }
           END { printf "%-15s %-10s %-22s %s\n", "line-100m.txt", "tazel", "keystroke (us)", row " (80-byte line: " short ")" }'
