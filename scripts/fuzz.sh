#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the libFuzzer targets of fuzz/ (the fuzz preset: clang with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs them.
#
#   scripts/fuzz.sh --runs N [TARGET...]      N inputs per target, one target after another
#   scripts/fuzz.sh --seconds S [TARGET...]   S seconds per target, every target at once
#
# Without TARGET every target runs. Each starts from its seeds in fuzz/corpus/TARGET and keeps
# the inputs it finds in build-fuzz/corpus/TARGET; a crash or a broken rule is saved in
# build-fuzz/crashes/TARGET/ and fails the run. build-fuzz/logs/TARGET.log has each run's
# output, ending in its figures (stat::number_of_executed_units and the rest).
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  echo "usage: scripts/fuzz.sh --runs N | --seconds S [TARGET...]" >&2
  exit 2
}
[ $# -ge 2 ] || usage
mode=$1
amount=$2
shift 2
[[ "$amount" =~ ^[0-9]+$ ]] || usage
case "$mode" in
  --runs) limit=(-runs="$amount") ;;
  --seconds) limit=(-max_total_time="$amount") ;;
  *) usage ;;
esac

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for file in fuzz/*_fuzz.cpp; do
    name=$(basename "$file" _fuzz.cpp)
    targets+=("$name")
  done
fi

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

run() {
  local name=$1
  local binary=build-fuzz/${name}_fuzz
  [ -x "$binary" ] || { echo "no fuzz target $name" >&2; return 1; }
  mkdir -p "build-fuzz/corpus/$name" "build-fuzz/crashes/$name" build-fuzz/logs fuzz/corpus/"$name"
  "$binary" "${limit[@]}" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="build-fuzz/crashes/$name/" \
    "build-fuzz/corpus/$name" "fuzz/corpus/$name" >"build-fuzz/logs/$name.log" 2>&1
}

report() {
  local name=$1 status=$2
  local runs
  runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "build-fuzz/logs/$name.log" | grep -o '[0-9]*$' || true)
  if [ "$status" -eq 0 ]; then
    printf '%-22s %12s runs  no finding\n' "$name" "${runs:-?}"
  else
    printf '%-22s %12s runs  FAILED (exit %s), see build-fuzz/logs/%s.log and build-fuzz/crashes/%s/\n' \
      "$name" "${runs:-?}" "$status" "$name" "$name"
  fi
}

failed=0
passed_count=0
failed_count=0
count() {
  if [ "$1" -eq 0 ]; then passed_count=$((passed_count + 1)); else failed_count=$((failed_count + 1)); failed=1; fi
}
if [ "$mode" = --runs ]; then
  for name in "${targets[@]}"; do
    status=0
    run "$name" || status=$?
    report "$name" "$status"
    count "$status"
  done
else
  declare -A pids
  for name in "${targets[@]}"; do
    run "$name" &
    pids[$name]=$!
  done
  for name in "${targets[@]}"; do
    status=0
    wait "${pids[$name]}" || status=$?
    report "$name" "$status"
    count "$status"
  done
fi
echo "fuzz: $passed_count passed, $failed_count failed"
exit "$failed"
