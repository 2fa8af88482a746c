#!/usr/bin/env bash
# Search and replace next to grep on the same warm files, in one run: search_bench times the
# searches and replace g in-process (and makes the files on its first run); grep -c and grep -ci
# look for the same patterns; then the whole editor, in a pseudo-terminal driven by editor_drive,
# searches 1 GiB and replaces one million occurrences in 100 MB and saves them, with vim doing
# the same where it is installed. A step's time runs from the prompt on screen (or the command
# typed) to its result on screen.
#
# Usage: bench/search_bench.sh [BUILD_DIR]   (a release build; default build/release)
# TAZEL_BENCH_DIR holds the files (default /tmp/tazel-search-bench); RUNS is how often grep runs,
# the best time counting (default 3); OTHERS=0 leaves vim out.
set -euo pipefail

build=${1:-build/release}
dir=${TAZEL_BENCH_DIR:-/tmp/tazel-search-bench}
runs=${RUNS:-3}
others=${OTHERS:-1}
tazel=$(realpath "$build/tazel")
drive=$(realpath "$build/bench/editor_drive")
drive_timeout=600
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/bench_common.sh"

machine
TAZEL_BENCH_DIR=$dir "$build/bench/search_bench"
text=$dir/text-1g.txt
needles=$dir/needles-1000000.txt
cat "$text" "$needles" >/dev/null # warm

report() { printf '%-22s %-8s %-28s %s\n' "$@"; }

# grep -c with its exit status 1 (nothing found) taken as the count it is.
count() { grep -c "$@" || [[ $? -eq 1 ]]; }

report file tool what seconds
report text-1g.txt "grep -c" "needle (absent)" "$(best_of count needle "$text")"
report text-1g.txt "grep -ci" "needle (absent)" "$(best_of count -i needle "$text")"
report text-1g.txt "grep -c" "haystack (last line)" "$(best_of count haystack "$text")"
report needles-1000000.txt "grep -c" "needle (1000000 lines)" "$(best_of count needle "$needles")"

# The seconds between the first and the second awaited screen of a drive_editor result.
between() {
  local first second
  read -r first second _ <<<"$1"
  seconds "$second - $first"
}

# One search in a freshly opened file: EDITOR LABEL STEPS...; the steps start once the first
# line is on screen and must await two screens, the start and the end of the search.
search_in() {
  local editor=$1 label=$2 result
  shift 2
  editor_command "$editor"
  result=$(drive_editor wait="The quick brown fox" "$@" "${quit[@]}" exit -- "${command[@]}" "$text")
  if [[ $result == failed ]]; then
    report text-1g.txt "$editor" "$label" failed
  else
    read -r _ result_rest <<<"$result"
    report text-1g.txt "$editor" "$label" "$(between "$result_rest")"
  fi
}

editor_command() {
  case $1 in
    tazel) command=("$tazel") quit=(key=Alt+x) ;;
    vim) command=(vim -u NONE -i NONE -n -N -c 'set nowrap nofixeol noswapfile') quit=(type=$':q!\r') ;;
  esac
}

editors=(tazel)
[[ $others == 1 ]] && command -v vim >/dev/null && editors+=(vim)

for editor in "${editors[@]}"; do
  case $editor in
    tazel)
      search_in tazel "needle (absent), exact" key=Ctrl+F5 key=Alt+s wait="find:" \
        type=needle key=Enter wait="pattern not found"
      search_in tazel "needle (absent), any case" key=Alt+s wait="find:" type=needle key=Enter \
        wait="pattern not found"
      search_in tazel "haystack (last line)" key=Alt+s wait="find:" type=haystack key=Enter \
        wait="search complete"
      ;;
    vim)
      search_in vim "needle (absent), exact" type=/needle wait=/needle key=Enter \
        wait="Pattern not found"
      search_in vim "needle (absent), any case" type=/needle\\c wait=/needle key=Enter \
        wait="Pattern not found"
      search_in vim "haystack (last line)" type=/haystack wait=/haystack key=Enter \
        wait="over the haystack"
      ;;
  esac
done

# Replace every needle in 100 MB and save: the time from the replacement typed to the count on
# screen, the time of the save, the peak memory, and the saved bytes checked.
expected_size=$(($(stat -c %s "$needles") + 1000000))
for editor in "${editors[@]}"; do
  editor_command "$editor"
  cp "$needles" "$scratch/edit.txt"
  case $editor in
    tazel)
      steps=(wait="The quick brown fox" key=F6 wait="find:" type=needle key=Enter
        wait="replacement:" type=thimble key=Enter wait="change [yes|no|gobal|one]?" type=g
        wait="1000000 occurrences changed" key=Ctrl+s wait="save successful" "${quit[@]}" exit)
      ;;
    vim)
      steps=(wait="The quick brown fox" type=$':%s/needle/thimble/g' wait=":%s/needle/thimble/g"
        key=Enter wait="1000000 substitutions" type=$':w\r' wait="written" "${quit[@]}" exit)
      ;;
  esac
  result=$(drive_editor "${steps[@]}" -- "${command[@]}" "$scratch/edit.txt")
  if [[ $result == failed ]]; then
    report needles-1000000.txt "$editor" "replace g, save" failed
    continue
  fi
  read -r -a stamps <<<"$result"
  peak=${stamps[-1]}
  if [[ $editor == tazel ]]; then asked=${stamps[3]} counted=${stamps[4]} saved=${stamps[5]}
  else asked=${stamps[1]} counted=${stamps[2]} saved=${stamps[3]}; fi
  report needles-1000000.txt "$editor" "replace g (1000000)" "$(seconds "$counted - $asked")"
  report needles-1000000.txt "$editor" "save" "$(seconds "$saved - $counted")"
  report needles-1000000.txt "$editor" "peak KiB" \
    "$peak ($(echo "scale=3; $peak * 1024 / $(stat -c %s "$needles")" | bc) x size)"
  if [[ $(stat -c %s "$scratch/edit.txt") -eq $expected_size &&
    $(grep -c thimble "$scratch/edit.txt") -eq 1000000 &&
    $(grep -c needle "$scratch/edit.txt" || true) -eq 0 ]]; then
    report needles-1000000.txt "$editor" "saved bytes" right
  else
    report needles-1000000.txt "$editor" "saved bytes" WRONG
  fi
done
