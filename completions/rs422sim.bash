# shellcheck shell=bash
# SPDX-License-Identifier: MIT
# bash completion for rs422sim, in the shape of rs422test's.

# shellcheck source=SCRIPTDIR/rs422_files.bash
source "$(dirname "${BASH_SOURCE[0]}")/rs422_files.bash"

_rs422sim() {
  # The word as bash gives it: quotes taken out, backslashes kept.
  local cur=$2 prev=$3
  COMPREPLY=()
  case "$prev" in
    --link | --device | --log)
      _rs422_files "$cur"
      return ;;
    --baud) _rs422_words "1200 2400 4800 9600 19200 38400" "$cur"; return ;;
    --parity) _rs422_words "N O E" "$cur"; return ;;
    --data-bits) _rs422_words "7 8" "$cur"; return ;;
    --protocol) _rs422_words "1 2" "$cur"; return ;;
    --block-check) _rs422_words "on off" "$cur"; return ;;
    --value)
      _rs422_words "WH= IS= PV= SP= OP= MM= AM=" "$cur"
      compopt -o nospace 2>/dev/null
      return ;;
    --address | --exit-with-pid | --seed | --delay | --jitter | --drop | --garble | --split | \
      --late | --late-percent | --error | --flood | --flood-every)
      return ;;
  esac
  _rs422_words "-h --help --version --address --value --link --device --baud --parity \
    --data-bits --no-wire-time --strict-link --protocol --block-check --log --exit-with-pid \
    --seed --delay --jitter --drop --garble --split --late --late-percent --error --flood \
    --flood-every" "$cur"
}
complete -F _rs422sim rs422sim
