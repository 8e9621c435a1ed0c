#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds rs422test and rs422sim, starts the simulated controller on a pseudo-terminal and runs
# the tool on it as COM1 in this terminal. The simulator's log goes to build-demo/rs422sim.log.
# The demo preset builds the two programs alone, so that GoogleTest is not needed.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh demo

cmake --preset demo >/dev/null
cmake --build --preset demo >/dev/null

log="build-demo/rs422sim.log"
link="$(mktemp -u "${TMPDIR:-/tmp}/rs422sim.XXXXXX")"
build-demo/rs422sim --link "$link" --log "$log" --exit-with-pid $$ "$@" >/dev/null &
sim=$!
trap 'kill "$sim" 2>/dev/null || true; wait "$sim" 2>/dev/null || true' EXIT

for _ in $(seq 100); do
  [ -e "$link" ] && break
  sleep 0.02
done
[ -e "$link" ] || { echo "rs422sim did not start; see $log" >&2; exit 1; }

# COM2 to COM4 point nowhere, so that cycling the port never opens the machine's own ports.
RS422_COM1="$link" RS422_COM2=/nonexistent/com2 RS422_COM3=/nonexistent/com3 \
  RS422_COM4=/nonexistent/com4 build-demo/rs422test
