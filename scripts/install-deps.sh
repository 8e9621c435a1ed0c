#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs with apt-get the Debian packages that one purpose needs, and nothing when they are
# all present. The one list of the project's packages.
#
#   scripts/install-deps.sh demo     build and run the tool and the simulator
#   scripts/install-deps.sh package  build the Debian package (the demo's packages and more)
#   scripts/install-deps.sh test     build and run every test (the package's and more)
#   scripts/install-deps.sh bench    the benchmarks (the test packages, tio and picocom)
#
# As root it runs apt-get; as another user, sudo where there is sudo. Without apt, or without
# root and sudo, it prints the packages it needs and exits 1.
set -euo pipefail

demo=(cmake ninja-build g++ libncurses-dev libcli11-dev libjs-dygraphs)
# dpkg-buildflags, and dpkg-shlibdeps with the `file` it needs for the package's dependencies.
package=("${demo[@]}" dpkg-dev file)
test=("${package[@]}" libgtest-dev libgmock-dev tmux
      # The Windows program, cross-built, and its tests under Wine.
      g++-mingw-w64-x86-64-posix wine64
      # The fuzz targets and the clang build of the tests: clang, its libFuzzer and sanitizer
      # runtimes, and llvm-symbolizer for readable reports.
      clang-14 libclang-rt-14-dev llvm-14
      # xmllint checks JUnit reports; jq reads logs beside the tool.
      libxml2-utils jq
      # The package's checks: lintian, hardening-check (devscripts), mandoc for the manual
      # pages' dates; the completions' and scripts' check; groff for the manual's text in the
      # Windows zip, unzip to look in it.
      lintian devscripts mandoc shellcheck groff-base unzip
      # The virtual bench: the guest's emulator, its busybox and its initramfs.
      qemu-system-x86 busybox-static cpio
      # Reports opened in a real browser.
      chromium)
bench=("${test[@]}" tio picocom)

usage() {
  echo "usage: scripts/install-deps.sh demo|package|test|bench" >&2
  exit 2
}

[ $# -eq 1 ] || usage
case "$1" in
  demo) wanted=("${demo[@]}") ;;
  package) wanted=("${package[@]}") ;;
  test) wanted=("${test[@]}") ;;
  bench) wanted=("${bench[@]}") ;;
  *) usage ;;
esac

missing=()
for package in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null | grep -qx installed; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if ! command -v apt-get >/dev/null 2>&1; then
  echo "install-deps: no apt-get here; install these packages by hand: ${missing[*]}" >&2
  exit 1
fi
if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "install-deps: needs root or sudo to install: ${missing[*]}" >&2
  exit 1
fi

echo "install-deps: installing ${missing[*]}" >&2
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y --no-install-recommends "${missing[@]}"
