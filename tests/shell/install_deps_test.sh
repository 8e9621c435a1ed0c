#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# scripts/install-deps.sh on a fake system: dpkg-query, apt-get, sudo and id are stand-ins on
# a PATH that holds nothing else but the few tools the script uses. Each case sets which
# packages are missing, the user, and whether apt-get and sudo exist, and looks at the exit
# status, what was run, and what was said.
set -euo pipefail
cd "$(dirname "$0")/../.."
script=$PWD/scripts/install-deps.sh

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The fakes read the system from $work/state: missing (one package a line), uid, and
# update-fails; each run is one line of $work/calls.
make_fakes() {
  local bin=$1
  mkdir -p "$bin"
  for tool in bash env grep; do ln -s "$(command -v "$tool")" "$bin/$tool"; done
  cat >"$bin/dpkg-query" <<'FAKE'
#!/bin/bash
package=${!#}
if grep -qx -- "$package" "$STATE/missing" 2>/dev/null; then
  echo "dpkg-query: no packages found matching $package" >&2
  exit 1
fi
printf installed
FAKE
  cat >"$bin/apt-get" <<'FAKE'
#!/bin/bash
echo "${SUDO_RAN:+sudo }apt-get $* (DEBIAN_FRONTEND=${DEBIAN_FRONTEND:-})" >>"$STATE/calls"
if [ "$1" = update ]; then
  [ ! -e "$STATE/update-fails" ] || exit 100
  exit 0
fi
shift 3  # install -y --no-install-recommends
still_missing=()
while read -r package; do
  [[ " $* " == *" $package "* ]] || still_missing+=("$package")
done <"$STATE/missing"
printf '%s\n' "${still_missing[@]}" >"$STATE/missing"
FAKE
  cat >"$bin/sudo" <<'FAKE'
#!/bin/bash
SUDO_RAN=1 exec "$@"
FAKE
  cat >"$bin/id" <<'FAKE'
#!/bin/bash
read -r uid <"$STATE/uid"
echo "$uid"
FAKE
  chmod +x "$bin"/dpkg-query "$bin"/apt-get "$bin"/sudo "$bin"/id
}
make_fakes "$work/full"
make_fakes "$work/no-sudo"
rm "$work/no-sudo/sudo"
make_fakes "$work/no-apt"
rm "$work/no-apt/apt-get"

# run NAME BIN UID MISSING...: one run of `install-deps.sh demo` on that system; apt-get
# update fails where UPDATE_FAILS is set.
run() {
  local name=$1 bin=$2 uid=$3
  shift 3
  export STATE=$work/$name
  mkdir -p "$STATE"
  echo "$uid" >"$STATE/uid"
  printf '%s\n' "$@" >"$STATE/missing"
  : >"$STATE/calls"
  [ -z "${UPDATE_FAILS:-}" ] || : >"$STATE/update-fails"
  status=0
  PATH=$work/$bin /bin/bash "$script" demo >"$STATE/out" 2>"$STATE/err" || status=$?
  calls=$(cat "$STATE/calls")
  err=$(cat "$STATE/err")
}

expect() {  # expect CASE WHAT GOT WANTED
  [ "$3" = "$4" ] || fail "$1: $2 was [$3], expected [$4]"
}

run present full 0
expect present status "$status" 0
expect present calls "$calls" ""
expect present output "$err$(cat "$STATE/out")" ""

run as-root full 0 cmake libcli11-dev
expect as-root status "$status" 0
expect as-root calls "$calls" "apt-get update (DEBIAN_FRONTEND=noninteractive)
apt-get install -y --no-install-recommends cmake libcli11-dev (DEBIAN_FRONTEND=noninteractive)"
# What one run installed is there for the next, which runs nothing.
: >"$STATE/calls"
PATH=$work/full /bin/bash "$script" demo || fail "second run: status $?"
expect as-root "second run's calls" "$(cat "$STATE/calls")" ""

run with-sudo full 1000 g++
expect with-sudo status "$status" 0
expect with-sudo calls "$calls" "sudo apt-get update (DEBIAN_FRONTEND=noninteractive)
sudo apt-get install -y --no-install-recommends g++ (DEBIAN_FRONTEND=noninteractive)"

run no-sudo no-sudo 1000 g++ tmux-not-on-demo
expect no-sudo status "$status" 1
expect no-sudo calls "$calls" ""
expect no-sudo "standard error" "$err" "install-deps: needs root or sudo to install: g++"

run no-apt no-apt 0 cmake ninja-build
expect no-apt status "$status" 1
expect no-apt "standard error" "$err" \
  "install-deps: no apt-get here; install these packages by hand: cmake ninja-build"

UPDATE_FAILS=1 run update-fails full 0 cmake
expect update-fails status "$status" 100
expect update-fails calls "$calls" "apt-get update (DEBIAN_FRONTEND=noninteractive)"

status=0
PATH=$work/full /bin/bash "$script" everything 2>/dev/null || status=$?
expect "unknown purpose" status "$status" 2

if [ "$failures" -gt 0 ]; then
  echo "install_deps_test: $failures failed" >&2
  exit 1
fi
echo "install_deps_test: passed"
