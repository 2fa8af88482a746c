#!/usr/bin/env bash
# tazel inside tmux on a UTF-8 locale, as users run it: typed characters and a pasted paragraph
# of code reach the file as the bytes the terminal sent, the screen shows them readably, and one
# undo takes the whole paste back. Under LC_ALL=C the file's bytes still survive untranslated,
# shown as printable ASCII and stand-ins.
# Usage: tmux_text_test.sh TAZEL_BINARY
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/tmux_session.sh"
export LC_ALL=C.UTF-8

start() {
  tmux_ new-session -d -s t -x 80 -y 25 \
    "cd '$work' && LC_ALL=$1 '$tazel' a.txt; echo \"exit=\$?\"; sleep 30"
  wait_for "tazel v4.00"
}

printf 'caf\xc3\xa9\n' >"$work/a.txt"
start C.UTF-8
wait_for "café"
tmux_ send-keys -t t End
tmux_ send-keys -t t -l 'é€ł日'
# One cell per byte: each character in its first cell, blanks after it, the wide one in two.
wait_for "café é €  ł 日"
# tmux pastes its line ends as CR, and brackets the paste because tazel asked it to.
tmux_ set-buffer -b code $'\nif (x) {\n    y();\n}'
tmux_ paste-buffer -p -b code -t t
wait_for "text inserted"
wait_for "    y();"
# One undo takes the whole paste back, and leaves the typed characters.
tmux_ send-keys -t t C-z
wait_for "undone"
wait_gone "y();"
wait_for "café é €  ł 日"
tmux_ paste-buffer -p -b code -t t
wait_for "text inserted"
tmux_ send-keys -t t C-s
wait_for "save successful"
expect_file a.txt $'caf\xc3\xa9\xc3\xa9\xe2\x82\xac\xc5\x82\xe6\x97\xa5\nif (x) {\n    y();\n}\n'
tmux_ send-keys -t t M-x
wait_for "exit=0"
tmux_ kill-session -t t

printf 'caf\xc3\xa9\n' >"$work/a.txt"
start C
wait_for "caf??"
tmux_ send-keys -t t End "!" C-s
wait_for "save successful"
expect_file a.txt $'caf\xc3\xa9!\n'
tmux_ send-keys -t t M-x
wait_for "exit=0"
echo "ok"
