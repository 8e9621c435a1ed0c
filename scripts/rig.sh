#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The virtual bench: the tool in a QEMU guest (TCG) on real serial drivers, a 16550A on the
# 8250 driver as ttyS1 and an FT232B on ftdi_sio as ttyUSB0, rs422sim on the host side of
# each. Fetches Debian's kernel once into a cache, builds the guest's initramfs and runs the
# scenarios (tests/rig/rig_test.cpp), each in a guest of its own.
#
#   scripts/rig.sh              every scenario
#   scripts/rig.sh SCENARIO...  those only: batch list latency drivers unplug reconnect form
#
# The kernel's package is kept in ${RS422_RIG_CACHE:-${XDG_CACHE_HOME:-~/.cache}/rs422test-rig}.
set -euo pipefail
cd "$(dirname "$0")/.."

fail() {
  echo "rig: $*" >&2
  exit 1
}

# The guests run in tmux servers of the rig's own, which go with it however it ends: a test
# program cut off by the time limit leaves no QEMU behind.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/rs422rig.XXXXXX")
cleanup() {
  for socket in "$scratch"/tmux/tmux-*/*; do
    [ -S "$socket" ] && tmux -S "$socket" kill-server 2>/dev/null
  done
  rm -rf "$scratch"
}
trap cleanup EXIT

declare -A scenarios=(
  [batch]='Rig.BatchRunsOverBothDriversCountWhatTheSimulatorCounted'
  [list]='Rig.ListNamesTheGuestsPortsWithTheirHardwareAndOpensNone'
  [latency]='Rig.LowLatencyHoldsWhileThePortIsOpenAndIsRestoredOnClose'
  [drivers]='Rig.BothDriversTakeSevenDataBitsWithParityAndReadBackTheLines'
  [unplug]='Rig.AnUnplugMidBatchEndsTheRunWithinASecondWithItsReports'
  [reconnect]='Rig.WithReconnectARunOutlastsAnUnplugAndCompletesItsCount'
  [form]='Rig.TheFormRunsOverBothDriversAndSaysWhenTheAdapterGoes'
)
filter=()
for name in "$@"; do
  [ -n "${scenarios[$name]:-}" ] || fail "no scenario '$name' (batch list latency drivers unplug reconnect form)"
  filter+=("${scenarios[$name]}")
done
if [ ${#filter[@]} -eq 0 ]; then
  gtest_filter='Rig.*'
else
  gtest_filter=$(IFS=:; echo "${filter[*]}")
fi

scripts/install-deps.sh test
command -v qemu-system-x86_64 >/dev/null || fail "cannot run QEMU: qemu-system-x86_64 is not installed"
qemu-system-x86_64 -accel help 2>/dev/null | grep -qx tcg ||
  fail "cannot run QEMU: qemu-system-x86_64 offers no TCG accelerator"

# The kernel: the package that linux-image-amd64 depends on, unpacked, not installed.
cache=${RS422_RIG_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/rs422test-rig}
package=$(apt-cache depends linux-image-amd64 2>/dev/null |
  awk '$1 == "Depends:" && $2 ~ /^linux-image-/ { print $2; exit }')
[ -n "$package" ] || fail "apt-cache names no kernel package for linux-image-amd64"
kernel_tree=$cache/$package
if [ ! -d "$kernel_tree/boot" ]; then
  mkdir -p "$cache"
  download=$(mktemp -d "$cache/download.XXXXXX")
  trap 'rm -rf "$download"; cleanup' EXIT
  if ! (cd "$download" && apt-get download "$package" >/dev/null 2>&1); then
    apt-get update >/dev/null 2>&1 || true
    (cd "$download" && apt-get download "$package" >/dev/null 2>&1) ||
      fail "apt-get download $package failed"
  fi
  dpkg-deb -x "$download"/*.deb "$download/tree"
  mv -T "$download/tree" "$kernel_tree" 2>/dev/null || [ -d "$kernel_tree/boot" ]
fi
kernel=$(find "$kernel_tree/boot" -name 'vmlinuz-*' -print -quit)
[ -n "$kernel" ] || fail "no vmlinuz in $kernel_tree"

cmake --preset default >/dev/null
cmake --build --preset default --target rs422test rs422sim rig_tests rs422rigprobe
mkdir -p build-rig
tests/rig/make_initramfs.sh "$kernel_tree" build-rig/initramfs.gz build/rs422test build/rs422rigprobe

# Bounded as a whole: a guest that stops answering fails the rig, never hangs it.
mkdir -p "$scratch/tmux"
TMUX_TMPDIR=$scratch/tmux RS422_RIG_KERNEL=$kernel RS422_RIG_INITRAMFS=$PWD/build-rig/initramfs.gz \
  RS422_RIG_TOOL=$PWD/build/rs422test RS422_RIG_SIM=$PWD/build/rs422sim \
  RS422_RIG_PROBE=$PWD/build/rs422rigprobe RS422_RIG_LOGS=$PWD/build-rig/logs \
  timeout --kill-after=10 900 build/rig_tests --gtest_filter="$gtest_filter" </dev/null ||
  fail "the virtual bench failed (status $?)"
