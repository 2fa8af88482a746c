# shellcheck shell=bash
# What the tmux tests share, sourced after `set -euo pipefail` with the test's arguments: the
# editor to run ($tazel, the first argument), a scratch folder ($work), a tmux server of the
# test's own (tmux_) that goes with the folder when the test ends, and checks on the pane "t"
# and on the files in the folder.
tazel=$1
command -v tmux >/dev/null || { echo "tmux is not installed"; exit 1; }

work=$(mktemp -d)
socket="tazel-$(basename "$0" .sh)-$$"
tmux_() { tmux -L "$socket" -f /dev/null "$@"; }
trap 'tmux_ kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $1"
  tmux_ capture-pane -p -t t 2>/dev/null || true
  exit 1
}

# Waits up to five seconds for the pane to show the text, or (gone) to stop showing it.
wait_for() {
  for _ in $(seq 100); do
    tmux_ capture-pane -p -t t 2>/dev/null | grep -qF -- "$1" && return 0
    sleep 0.05
  done
  fail "the screen never showed: $1"
}
wait_gone() {
  for _ in $(seq 100); do
    tmux_ capture-pane -p -t t 2>/dev/null | grep -qF -- "$1" || return 0
    sleep 0.05
  done
  fail "the screen still shows: $1"
}

# The file in the scratch folder holds exactly these bytes.
expect_file() {
  local expected=$2 actual
  actual=$(cat "$work/$1"; echo .)
  [[ "$actual" == "$expected." ]] || fail "$1 holds: $(od -c "$work/$1" | head -5)"
}
