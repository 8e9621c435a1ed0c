#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every test: the unit, whole-program and end-to-end tests; the same under AddressSanitizer and
# UndefinedBehaviorSanitizer; the Windows program's tests under Wine; a short run of every
# fuzz target; and the virtual bench on real serial drivers. Each step builds what it needs
# from nothing.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh test

cmake --workflow --preset default
cmake --workflow --preset sanitize
cmake --workflow --preset windows
scripts/fuzz.sh --runs 20000
scripts/rig.sh
