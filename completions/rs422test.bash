# bash completion for rs422test
_rs422test() {
  COMPREPLY=()
}
complete -F _rs422test rs422test
