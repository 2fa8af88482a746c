# shellcheck shell=bash
# Shell functions that bench/editor_bench.sh and bench/search_bench.sh share; sourced, not run.
# The script sets before calling them: runs (how often best_of runs a command), scratch (a
# folder of its own), drive (the editor_drive program) and drive_timeout (in seconds, how long
# drive_editor waits for one screen).

now() { date +%s.%N; }

# The best wall time of the command over the runs, in seconds. The output goes to a file: a
# program may stop early when it writes to /dev/null (grep stops at its first match).
best_of() {
  local best='' start end took
  for ((i = 0; i < runs; i++)); do
    start=$(now)
    "$@" >"$scratch/output"
    end=$(now)
    took=$(echo "$end - $start" | bc)
    if [[ -z $best ]] || (($(echo "$took < $best" | bc))); then best=$took; fi
  done
  printf '%.3f' "$best"
}

# A difference of time stamps, or any sum bc can work out, in seconds to the millisecond.
seconds() { printf '%.3f' "$(echo "$1" | bc)"; }

ratio() { printf '%.2f' "$(echo "scale=4; $1 / $2" | bc)"; }

machine() { echo "machine: $(nproc) cores, $(free -g | awk '/Mem:/ { print $2 }') GiB; $(uname -sr)"; }

# Runs an editor in the pseudo-terminal under /usr/bin/time: STEP... -- COMMAND...; prints the
# driver's time stamps, one per awaited screen, then the peak resident size in KiB; "failed" when
# a screen never came. Every run starts without tazel's settings, as the first did: a run that
# edits a file would otherwise find the cursor where the run before left it in a file of that
# name, and type somewhere else.
drive_editor() {
  local steps=() memory=$scratch/memory stamps
  while [[ $1 != -- ]]; do steps+=("$1"); shift; done
  shift
  rm -rf "$memory" "$scratch/tazel"
  if ! stamps=$(HOME=$scratch TAZEL_CONFIG_DIR=$scratch/tazel "$drive" --size 25x80 \
    --timeout "$drive_timeout" "${steps[@]}" -- /usr/bin/time -f %M -o "$memory" "$@" 2>"$scratch/screen"); then
    echo failed
    return
  fi
  echo "$(awk '{ print $1 }' <<<"$stamps" | tr '\n' ' ')$(tail -1 "$memory")"
}
