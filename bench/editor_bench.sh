#!/usr/bin/env bash
# The editor benchmark, run by hand: tazel opens a 1 GiB file of 80-byte lines, 100 MB of the
# same lines and one 100 MB line, shows the first screen, goes to the end (Ctrl+End) and exits;
# then it saves a change to each. Everything is timed through a pseudo-terminal (editor_drive
# waits until the screen shows what the user would wait for) with the peak resident size, next
# to wc -l and cp on the same warm files and, where installed, vim and nano doing the same.
#
# Usage: bench/editor_bench.sh [BUILD_DIR]   (a release build; default build/release)
# TAZEL_EDITOR_BENCH_DIR holds the files (default /tmp/tazel-editor-bench); RUNS is how often
# each fast command runs, the best time counting (default 3); OTHERS=0 leaves vim and nano out.
set -euo pipefail

build=${1:-build/release}
dir=${TAZEL_EDITOR_BENCH_DIR:-/tmp/tazel-editor-bench}
runs=${RUNS:-3}
others=${OTHERS:-1}
tazel=$(realpath "$build/tazel")
drive=$(realpath "$build/bench/editor_drive")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$dir"

# Lines of 79 digits and a line feed, numbered from 1, so that the first and the last line can
# each be told on the screen.
line_text() { printf '%079d' "$1"; }
make_lines() {
  local file=$1 count=$2
  [[ -f $file && $(stat -c %s "$file") -eq $((count * 80)) ]] && return
  seq -f '%079.0f' 1 "$count" >"$file"
}
# One line without a line end: Ctrl+End goes to its very end.
make_line() {
  local file=$1 size=$2 head=first-of-the-line tail=end-of-the-line
  [[ -f $file && $(stat -c %s "$file") -eq $size ]] && return
  { printf %s "$head"; head -c $((size - ${#head} - ${#tail})) /dev/zero | tr '\0' x; printf %s "$tail"; } >"$file"
}

big=$dir/lines-1g.txt
lines=$dir/lines-100m.txt
line=$dir/line-100m.txt
make_lines "$big" 13421772      # 1,073,741,760 bytes, 64 short of 1 GiB
make_lines "$lines" 1250000     # 100,000,000 bytes
make_line "$line" 100000000

now() { date +%s.%N; }
# The best wall time of the command over the runs, in seconds.
best_of() {
  local best='' start end took
  for ((i = 0; i < runs; i++)); do
    start=$(now)
    "$@" >/dev/null
    end=$(now)
    took=$(echo "$end - $start" | bc)
    if [[ -z $best ]] || (($(echo "$took < $best" | bc))); then best=$took; fi
  done
  printf '%.3f' "$best"
}

# Runs an editor in the pseudo-terminal under /usr/bin/time; prints the driver's time stamps,
# one per awaited screen, then the peak resident size in KiB; "failed" when a screen never came.
drive_editor() {
  local steps=() memory=$scratch/memory stamps
  while [[ $1 != -- ]]; do steps+=("$1"); shift; done
  shift
  rm -f "$memory"
  if ! stamps=$(HOME=$scratch TAZEL_CONFIG_DIR=$scratch/tazel "$drive" --size 25x80 \
    --timeout 600 "${steps[@]}" -- /usr/bin/time -f %M -o "$memory" "$@" 2>"$scratch/screen"); then
    echo failed
    return
  fi
  echo "$(awk '{ print $1 }' <<<"$stamps" | tr '\n' ' ')$(tail -1 "$memory")"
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

editors=(tazel)
if [[ $others == 1 ]]; then
  command -v vim >/dev/null && editors+=(vim)
  command -v nano >/dev/null && editors+=(nano)
fi

report() { printf '%-15s %-8s %-22s %s\n' "$@"; }

echo "machine: $(nproc) cpus, $(free -g | awk '/Mem:/ { print $2 }') GiB; $(uname -sr)"
report file tool "what" "seconds / KiB"
for file in "$big" "$lines" "$line"; do
  name=$(basename "$file")
  size=$(stat -c %s "$file")
  cat "$file" >/dev/null # warm
  if [[ $file == "$line" ]]; then
    first=first-of-the-line last=end-of-the-line
  else
    count=$((size / 80))
    first=$(line_text 1) last=$(line_text "$count")
  fi
  report "$name" "wc -l" "time" "$(best_of wc -l "$file")"
  report "$name" "cp" "time" "$(best_of cp "$file" "$scratch/copy")"
  report "$name" "cp+sync" "time" "$(best_of sh -c "cp '$file' '$scratch/copy' && sync '$scratch/copy'")"
  rm -f "$scratch/copy"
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
    report "$name" "$editor" "first screen" "$shown"
    report "$name" "$editor" "at the end" "$at_end"
    report "$name" "$editor" "exited" "$ended"
    [[ $peak == - ]] || peak="$peak ($(echo "scale=3; $peak * 1024 / $size" | bc) x size)"
    report "$name" "$editor" "peak KiB" "$peak"
    # A change at the top, saved: the time from the change shown to the save reported.
    cp "$file" "$scratch/edit"
    [[ $editor == vim ]] && type_x=(type=ix) || type_x=(type=x)
    result=$(drive_editor wait="$first" "${type_x[@]}" wait="x$first" "${save[@]}" "${quit[@]}" \
      exit -- "${command[@]}" "$scratch/edit")
    read -r shown changed saved ended peak <<<"$result"
    if [[ $result != failed ]]; then
      report "$name" "$editor" "save" "$(echo "$saved - $changed" | bc) (peak $peak KiB)"
      [[ $(head -c 1 "$scratch/edit") == x && $(stat -c %s "$scratch/edit") -eq $((size + 1)) ]] ||
        report "$name" "$editor" "save" "WRONG CONTENTS"
    else
      report "$name" "$editor" "save" "failed"
    fi
    rm -f "$scratch/edit"
  done
done
