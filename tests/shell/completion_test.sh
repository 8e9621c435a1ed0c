#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The bash completions of every program in completions/: what each gives for a word, called
# as bash calls it, and what an interactive bash in tmux puts on the line with Tab (a name
# with spaces as one name, a directory to go on into).
set -euo pipefail
cd "$(dirname "$0")/../.."
completions=$PWD/completions

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

work=$(mktemp -d)
socket="rs422-completion-$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$work/my dir" "$work/sub"
touch "$work/my file.jsonl" "$work/my dir/inner" "$work/sub/a" "$work/other.ini"
cd "$work"

# Each program's file alone, from elsewhere, as bash-completion loads it: it sources the
# helpers beside it itself.
programs=()
for file in "$completions"/*.bash; do
  [ "$(basename "$file")" != rs422_files.bash ] || continue
  programs+=("$file")
  # shellcheck source=/dev/null
  source "$file"
done

# program, the words before the one completed, the word as bash passes it, and the names
# expected (sorted, joined by |).
cases=(
  "rs422test|--log|my\\ f|my file.jsonl"
  "rs422test|--log|my|my dir|my file.jsonl"
  "rs422test|--config|my f|my file.jsonl"
  "rs422test|--junit|my\\ dir/|my dir/inner"
  "rs422test||su|sub"
  "rs422test|--baud|9|9600"
  "rs422test|--mode|r|repeat"
  "rs422test||--mi|--min-pass-rate"
  "rs422test|--count||"
  "rs422sim|--link|my\\ |my dir|my file.jsonl"
  "rs422sim|--data-bits||7|8"
  "rs422sim||--fl|--flood|--flood-every"
  "rs422report||my|my dir|my file.jsonl"
  "rs422report||o|"
  "rs422report|--output|my|my dir"
  "rs422report||--o|--output"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r program prev cur expected_first <<<"$entry"
  expected=${entry#"$program|$prev|$cur|"}
  [ -n "$expected_first" ] || expected=''
  COMP_WORDS=("$program")
  [ -z "$prev" ] || COMP_WORDS+=("$prev")
  COMP_WORDS+=("$cur")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  # compopt answers an error outside a completion that bash runs: the status is not looked at.
  "_$program" "$program" "$cur" "${COMP_WORDS[COMP_CWORD - 1]}" || true
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd '|')
  [ "$got" = "$expected" ] || fail "$program $prev [$cur]: got [$got], expected [$expected]"
done

# The same in an interactive bash: the keys typed, and the line that Tab leaves.
tmux -L "$socket" -f /dev/null new-session -d -x 120 -y 10 \
  "env -i HOME=$work HISTFILE=/dev/null TERM=xterm PS1='\$ ' bash --norc --noprofile"
tmux -L "$socket" send-keys "cd '$work'; for f in ${programs[*]@Q}; do source \"\$f\"; done; clear" Enter
# The pane's lines lose their trailing spaces: the cursor tells whether a space ended the name.
line_after() {
  local wanted="\$ $1" shown cursor
  shift
  tmux -L "$socket" send-keys C-u "$@"
  for _ in $(seq 50); do
    shown=$(tmux -L "$socket" capture-pane -p | grep '^\$ ' | tail -n 1)
    cursor=$(tmux -L "$socket" display-message -p '#{cursor_x}')
    [ "$shown" = "${wanted% }" ] && [ "$cursor" -eq ${#wanted} ] && return 0
    sleep 0.1
  done
  fail "Tab left [$shown] with the cursor at $cursor, expected [$wanted]"
}
line_after 'rs422test --log my\ file.jsonl ' 'rs422test --log my\ f' Tab
line_after 'rs422test --config "my file.jsonl" ' 'rs422test --config "my f' Tab
line_after 'rs422test --junit sub/' 'rs422test --junit su' Tab
line_after 'rs422test --junit sub/a ' 'rs422test --junit su' Tab Tab
line_after 'rs422sim --log my\ dir/inner ' 'rs422sim --log my\ d' Tab Tab
line_after 'rs422test --parity E ' 'rs422test --parity E' Tab
line_after 'rs422report my\ file.jsonl ' 'rs422report my\ f' Tab

if [ "$failures" -gt 0 ]; then
  echo "completion_test: $failures failed" >&2
  exit 1
fi
echo "completion_test: passed"
