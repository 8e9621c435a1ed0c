#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the benchmarks: installs tio and picocom, to be measured beside rs422test, where they
# are missing, builds rs422bench and runs it. Arguments: none; RS422BENCH_TOOL may name
# another rs422test to measure.
set -euo pipefail
cd "$(dirname "$0")/.."

missing=()
for package in tio picocom; do
  dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done
if [ "${#missing[@]}" -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi

cmake --preset default >/dev/null
cmake --build --preset default --target rs422bench
build/rs422bench
