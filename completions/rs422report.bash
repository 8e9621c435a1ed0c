# shellcheck shell=bash
# SPDX-License-Identifier: MIT
# bash completion for rs422report, in the shape of rs422test's.

# shellcheck source=SCRIPTDIR/rs422_files.bash
source "$(dirname "${BASH_SOURCE[0]}")/rs422_files.bash"

_rs422report() {
  # The word as bash gives it: quotes taken out, backslashes kept.
  local cur=$2 prev=$3
  COMPREPLY=()
  case "$prev" in
    -o | --output) _rs422_files "$cur" '*.html'; return ;;
  esac
  if [[ "$cur" == -* ]]; then
    _rs422_words "-h --help --version -o --output" "$cur"
  else
    _rs422_files "$cur" '*.jsonl'
  fi
}
complete -F _rs422report rs422report
