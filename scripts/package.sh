#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package build-package/rs422test_VERSION_amd64.deb (the package preset) with
# the flags of dpkg-buildflags and every hardening feature it has: the stack protector, FORTIFY,
# full RELRO with BIND_NOW and PIE. Installs what it needs first. Arguments go to the configure
# step, for instance
#
#   scripts/package.sh -DRS422_PACKAGE_CONTACT="Jane Doe <jane@example.com>"
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh package

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
for flags in CFLAGS CXXFLAGS CPPFLAGS LDFLAGS; do
  export "$flags=$(dpkg-buildflags --get "$flags")"
done
# CMake takes CFLAGS, CXXFLAGS and LDFLAGS from the environment, but not CPPFLAGS (FORTIFY is
# there), and only when it configures a build folder afresh.
export CFLAGS="$CPPFLAGS $CFLAGS" CXXFLAGS="$CPPFLAGS $CXXFLAGS"
cmake --preset package --fresh "$@" >/dev/null
cmake --build --preset package
cpack --preset package
