#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The package's checks: every source file of src/ sim/ tests/ bench/ fuzz/ carries its licence
# line; every manual page has a date that mandoc reads; the Debian package builds hardened
# (scripts/package.sh); lintian finds no error and no warning in it; and every ELF file it
# installs passes hardening-check. Fails on the first check that does not hold.
set -euo pipefail
cd "$(dirname "$0")/.."

# The licence line is the first line, or the second after a script's #! line.
unlicensed=()
while IFS= read -r -d '' file; do
  head -n 2 "$file" | grep -q 'SPDX-License-Identifier: MIT' || unlicensed+=("$file")
done < <(find src sim tests bench fuzz -path fuzz/corpus -prune -o -type f \
  \( -name '*.cpp' -o -name '*.hpp' -o -name '*.h' -o -name '*.c' -o -name '*.sh' \
  -o -name '*.py' -o -name '*.cmake' -o -name CMakeLists.txt -o -name '*.supp' \) -print0)
if [ ${#unlicensed[@]} -gt 0 ]; then
  printf 'check-package: no SPDX-License-Identifier line in %s\n' "${unlicensed[@]}" >&2
  exit 1
fi

undated=$(mandoc -Tlint -W warning man/*.1 | grep 'cannot parse date' || true)
if [ -n "$undated" ]; then
  echo "check-package: a manual page's .TH date is not one that mandoc reads:" >&2
  echo "$undated" >&2
  exit 1
fi

rm -f build-package/*.deb
scripts/package.sh >/dev/null
debs=(build-package/*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  echo "check-package: not one package in build-package/" >&2
  exit 1
fi
deb=${debs[0]}

echo "lintian $deb"
lintian --fail-on error,warning "$deb"

contents=$(mktemp -d)
trap 'rm -rf "$contents"' EXIT
dpkg-deb -x "$deb" "$contents"
binaries=()
while IFS= read -r -d '' file; do
  [ "$(head -c 4 "$file" | od -An -c | tr -d ' ')" = 177ELF ] && binaries+=("$file")
done < <(find "$contents" -type f -print0 | sort -z)
[ ${#binaries[@]} -gt 0 ] || { echo "check-package: no binary in $deb" >&2; exit 1; }
# Debian 12's start files (Scrt1.o, crti.o, crtn.o of libc6-dev) carry no IBT or SHSTK
# property, so no program linked there is marked for control-flow protection, and its
# dpkg-buildflags asks for none: that one check is left out.
for binary in "${binaries[@]}"; do
  hardening-check --nocfprotection "$binary" | sed "s|$contents||"
done
echo "check-package: ${#binaries[@]} binaries hardened, lintian clean, every source licensed"
