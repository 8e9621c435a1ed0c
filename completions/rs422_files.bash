# shellcheck shell=bash
# SPDX-License-Identifier: MIT
# What the programs' bash completions share, sourced by each from beside it.

# File and directory names that begin with the word, or with a pattern (*.jsonl) the files
# that match it and every directory: compgen reads the word as it stands, so the backslashes
# that escape a space are taken out first; -o filenames quotes the names that go back on the
# line and marks a directory with a slash to go on into.
_rs422_files() {
  local word=$1 pattern=${2:-} name=''
  while [[ $word == *\\* ]]; do
    name+=${word%%\\*}
    word=${word#*\\}
    name+=${word:0:1}
    word=${word:1}
  done
  compopt -o filenames 2>/dev/null
  if [ -z "$pattern" ]; then
    mapfile -t COMPREPLY < <(compgen -f -- "$name$word")
  else
    # compgen fails where nothing matches: the directories come all the same.
    mapfile -t COMPREPLY < <(
      compgen -f -X "!$pattern" -- "$name$word" || :
      compgen -d -- "$name$word"
    )
  fi
}

# The words of a list that begin with the word.
_rs422_words() {
  mapfile -t COMPREPLY < <(compgen -W "$1" -- "$2")
}
