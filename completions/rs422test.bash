# bash completion for rs422test
_rs422test() {
  local cur prev
  COMPREPLY=()
  cur="${COMP_WORDS[COMP_CWORD]}"
  prev="${COMP_WORDS[COMP_CWORD-1]}"
  case "$prev" in
    --com1 | --com2 | --com3 | --com4 | --config | --log | --junit | --csv | --report)
      COMPREPLY=($(compgen -f -- "$cur"))
      return ;;
    --port)
      COMPREPLY=($(compgen -W "com1 com2 com3 com4" -- "$cur"))
      return ;;
    --baud)
      COMPREPLY=($(compgen -W "1200 2400 4800 9600" -- "$cur"))
      return ;;
    --parity)
      COMPREPLY=($(compgen -W "N O E" -- "$cur"))
      return ;;
    --protocol)
      COMPREPLY=($(compgen -W "ascii altc" -- "$cur"))
      return ;;
    --block-check)
      COMPREPLY=($(compgen -W "on off" -- "$cur"))
      return ;;
    --command)
      COMPREPLY=($(compgen -W "read write" -- "$cur"))
      return ;;
    --mnemonic)
      COMPREPLY=($(compgen -W "WH IS PV SP OP MM AM" -- "$cur"))
      return ;;
    --mode)
      COMPREPLY=($(compgen -W "single repeat" -- "$cur"))
      return ;;
    --address | --value | --expect | --count | --min-pass-rate | --reconnect | --addresses | \
      --probe-wait | --init-tries | --late-grace)
      return ;;
  esac
  if [[ "$cur" == -* ]]; then
    COMPREPLY=($(compgen -W "-h --help --version --list --com1 --com2 --com3 --com4 --config \
      --log --port --baud --parity --protocol --block-check --address --command --mnemonic \
      --value --mode --expect --batch --count --min-pass-rate --reconnect --json --junit --report \
      --csv --quiet --init-tries --late-grace --scan \
      --addresses --scan-links --probe-wait --first" \
      -- "$cur"))
  else
    COMPREPLY=($(compgen -f -- "$cur"))
  fi
}
complete -F _rs422test rs422test
