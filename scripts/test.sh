#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every test: the scripts' and completions' tests and shellcheck; the unit, whole-program and
# end-to-end tests; the same under AddressSanitizer and UndefinedBehaviorSanitizer, and built
# with clang; the Windows program's tests under Wine and its zip's checks; a short run of every
# fuzz target; the virtual bench on real serial drivers; and the package's checks (licence
# lines, lintian, hardening-check). Each step builds what it needs from nothing.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh test

# The builds, the package, the rig's images and the tests' files take about 4 GB; a disk that
# fills on the way fails some test far from here, so say it first.
for place in . "${TMPDIR:-/tmp}"; do
  read -r free_kb mount < <(df -Pk "$place" | awk 'NR == 2 { print $4, $6 }')
  if (( free_kb < 4 * 1024 * 1024 )); then
    echo "scripts/test.sh: warning: only $((free_kb / 1024)) MB free on $mount; a full run needs about 4 GB" >&2
  fi
done

shellcheck -x scripts/*.sh .ci/run completions/*.bash tests/shell/*.sh bench/*.sh
for check in tests/shell/*_test.sh; do
  "$check"
done
cmake --workflow --preset default
cmake --workflow --preset sanitize
cmake --workflow --preset clang
cmake --workflow --preset windows
scripts/check-windows-zip.sh
scripts/fuzz.sh --runs 20000
scripts/rig.sh
scripts/check-package.sh
