#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Windows hand-over's checks: makes the zip (`cmake --workflow --preset windows-zip`) and
# fails unless it holds the README and the licence (and dygraphs' notice beside rs422report),
# and every program in it is stripped, is linked statically (it imports the system's DLLs
# alone) and has its manual beside it as text.
set -euo pipefail
cd "$(dirname "$0")/.."

rm -f build-windows-zip/rs422test-*-win64.zip
cmake --workflow --preset windows-zip >/dev/null

zips=(build-windows-zip/rs422test-*-win64.zip)
if [ ${#zips[@]} -ne 1 ] || [ ! -f "${zips[0]}" ]; then
  echo "check-windows-zip: not one zip in build-windows-zip/" >&2
  exit 1
fi
zip=${zips[0]}
contents=$(mktemp -d)
trap 'rm -rf "$contents"' EXIT
unzip -q "$zip" -d "$contents"
top=$contents/$(basename "$zip" .zip)

failed=0
fail() {
  echo "check-windows-zip: $*" >&2
  failed=1
}
for file in README.md LICENSE; do
  [ -f "$top/$file" ] || fail "no $file in $zip"
done
# rs422report carries dygraphs inside it, and dygraphs' notice goes with it.
if [ -f "$top/rs422report.exe" ] && [ ! -f "$top/dygraphs-LICENSE.txt" ]; then
  fail "no dygraphs-LICENSE.txt beside rs422report.exe"
fi
programs=("$top"/*.exe)
[ -f "${programs[0]}" ] || fail "no program in $zip"
# What mingw-w64 would otherwise need beside a program: its C++, GCC and thread runtimes.
runtime='^(libstdc\+\+|libgcc|libwinpthread)'
for program in "${programs[@]}"; do
  name=$(basename "$program" .exe)
  [ -f "$top/$name.txt" ] || fail "no manual $name.txt beside $name.exe"
  x86_64-w64-mingw32-objdump -t "$program" | grep -qx 'no symbols' || fail "$name.exe is not stripped"
  dlls=$(x86_64-w64-mingw32-objdump -p "$program" | sed -n 's/^\s*DLL Name: //p')
  if grep -Eiq "$runtime" <<<"$dlls"; then
    fail "$name.exe needs a DLL beside it: $(grep -Ei "$runtime" <<<"$dlls" | paste -sd ' ')"
  fi
done
[ "$failed" -eq 0 ] || exit 1
unzip -l "$zip"
