# bash completion for rs422sim
_rs422sim() {
  local cur prev
  COMPREPLY=()
  cur="${COMP_WORDS[COMP_CWORD]}"
  prev="${COMP_WORDS[COMP_CWORD-1]}"
  case "$prev" in
    --link | --device | --log)
      COMPREPLY=($(compgen -f -- "$cur"))
      return ;;
    --baud)
      COMPREPLY=($(compgen -W "1200 2400 4800 9600 19200 38400" -- "$cur"))
      return ;;
    --parity)
      COMPREPLY=($(compgen -W "N O E" -- "$cur"))
      return ;;
    --data-bits)
      COMPREPLY=($(compgen -W "7 8" -- "$cur"))
      return ;;
    --protocol)
      COMPREPLY=($(compgen -W "1 2" -- "$cur"))
      return ;;
    --block-check)
      COMPREPLY=($(compgen -W "on off" -- "$cur"))
      return ;;
    --value)
      COMPREPLY=($(compgen -W "WH= IS= PV= SP= OP= MM= AM=" -- "$cur"))
      compopt -o nospace 2>/dev/null
      return ;;
    --address | --exit-with-pid | --seed | --delay | --jitter | --drop | --garble | --split | \
      --late | --late-percent | --error | --flood | --flood-every)
      return ;;
  esac
  COMPREPLY=($(compgen -W "-h --help --version --address --value --link --device --baud --parity \
    --data-bits --no-wire-time --strict-link --protocol --block-check --log --exit-with-pid --seed --delay --jitter --drop --garble \
    --split --late --late-percent --error --flood --flood-every" -- "$cur"))
}
complete -F _rs422sim rs422sim
