# shellcheck shell=bash
# SPDX-License-Identifier: MIT
# bash completion for rs422test. Each program's completion is a file of its own, loaded by
# bash-completion under the program's name, in the same shape: the option's values by the
# previous word, file names for paths, and the options.

# File and directory names that begin with the word: compgen reads the word as it stands, so
# the backslashes that escape a space are taken out first; -o filenames quotes the names that
# go back on the line and marks a directory with a slash to go on into.
_rs422test_files() {
  local word=$1 name=''
  while [[ $word == *\\* ]]; do
    name+=${word%%\\*}
    word=${word#*\\}
    name+=${word:0:1}
    word=${word:1}
  done
  compopt -o filenames 2>/dev/null
  mapfile -t COMPREPLY < <(compgen -f -- "$name$word")
}

_rs422test_words() {
  mapfile -t COMPREPLY < <(compgen -W "$1" -- "$2")
}

_rs422test() {
  # The word as bash gives it: quotes taken out, backslashes kept.
  local cur=$2 prev=$3
  COMPREPLY=()
  case "$prev" in
    --com1 | --com2 | --com3 | --com4 | --config | --log | --junit)
      _rs422test_files "$cur"
      return ;;
    --port) _rs422test_words "com1 com2 com3 com4" "$cur"; return ;;
    --baud) _rs422test_words "1200 2400 4800 9600" "$cur"; return ;;
    --parity) _rs422test_words "N O E" "$cur"; return ;;
    --protocol) _rs422test_words "ascii altc" "$cur"; return ;;
    --block-check) _rs422test_words "on off" "$cur"; return ;;
    --command) _rs422test_words "read write" "$cur"; return ;;
    --mnemonic) _rs422test_words "WH IS PV SP OP MM AM" "$cur"; return ;;
    --mode) _rs422test_words "single repeat" "$cur"; return ;;
    --address | --value | --expect | --count | --min-pass-rate)
      return ;;
  esac
  if [[ "$cur" == -* ]]; then
    _rs422test_words "-h --help --version --list --com1 --com2 --com3 --com4 --config \
      --log --port --baud --parity --protocol --block-check --address --command --mnemonic \
      --value --mode --expect --batch --count --min-pass-rate --json --junit --quiet" "$cur"
  else
    _rs422test_files "$cur"
  fi
}
complete -F _rs422test rs422test
