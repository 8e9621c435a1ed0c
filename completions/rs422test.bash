# shellcheck shell=bash
# SPDX-License-Identifier: MIT
# bash completion for rs422test. Each program's completion is a file of its own, loaded by
# bash-completion under the program's name, in the same shape: the helpers of
# rs422_files.bash beside it, then the option's values by the previous word, file names for
# paths, and the options.

# shellcheck source=SCRIPTDIR/rs422_files.bash
source "$(dirname "${BASH_SOURCE[0]}")/rs422_files.bash"

_rs422test() {
  # The word as bash gives it: quotes taken out, backslashes kept.
  local cur=$2 prev=$3
  COMPREPLY=()
  case "$prev" in
    --com1 | --com2 | --com3 | --com4 | --config | --log | --junit | --csv | --report)
      _rs422_files "$cur"
      return ;;
    --port) _rs422_words "com1 com2 com3 com4" "$cur"; return ;;
    --baud) _rs422_words "1200 2400 4800 9600" "$cur"; return ;;
    --parity) _rs422_words "N O E" "$cur"; return ;;
    --protocol) _rs422_words "ascii altc" "$cur"; return ;;
    --block-check) _rs422_words "on off" "$cur"; return ;;
    --command) _rs422_words "read write" "$cur"; return ;;
    --mnemonic) _rs422_words "WH IS PV SP OP MM AM" "$cur"; return ;;
    --mode) _rs422_words "single repeat" "$cur"; return ;;
    --address | --value | --expect | --count | --min-pass-rate | --reconnect | --addresses | \
      --probe-wait | --init-tries | --late-grace)
      return ;;
  esac
  if [[ "$cur" == -* ]]; then
    _rs422_words "-h --help --version --list --com1 --com2 --com3 --com4 --config \
      --log --port --baud --parity --protocol --block-check --address --command --mnemonic \
      --value --mode --expect --batch --count --min-pass-rate --reconnect --json --junit --report \
      --csv --quiet --init-tries --late-grace --scan --addresses --scan-links --probe-wait \
      --first" "$cur"
  else
    _rs422_files "$cur"
  fi
}
complete -F _rs422test rs422test
