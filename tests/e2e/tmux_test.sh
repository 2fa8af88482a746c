#!/usr/bin/env bash
# tazel inside tmux with tmux's default settings: the keys tmux delivers differently from a plain
# terminal (Home and End as CSI 1~ and 4~, the extended keys only after tazel asked for them,
# keypad keys only in application keypad mode) must all reach their commands.
# Usage: tmux_test.sh TAZEL_BINARY
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/tmux_session.sh"

printf 'one\ttwo\nsecond\n' >"$work/a.txt"
tmux_ new-session -d -s t -x 80 -y 25 "cd '$work' && '$tazel' a.txt; echo \"exit=\$?\"; sleep 30"
wait_for "tazel v4.00"

# End reaches END (tmux sends CSI 4~), Home reaches HOME (CSI 1~).
tmux_ send-keys -t t End "E" Home "H"
wait_for "Hone"
wait_for "twoE"
# Ctrl+Tab turns the tab into spaces; Ctrl+Enter opens a line; keypad * undoes the last key.
tmux_ send-keys -t t C-Tab
wait_for "1 tab converted to spaces"
tmux_ send-keys -t t C-Enter "new"
wait_for " line: 2    col: 4"
tmux_ send-keys -t t KP*
wait_for "undone"
# Ctrl+Backspace deletes to the end of the line; Ctrl+S saves; Alt+X quits.
tmux_ send-keys -t t Down End Left Left C-BSpace C-s
wait_for "save successful"
tmux_ send-keys -t t M-x
wait_for "exit=0"

expect_file a.txt $'Hone    twoE\nne\nseco\n'
echo "ok"
