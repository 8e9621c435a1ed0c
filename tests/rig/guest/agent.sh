#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs the commands that the host types on the console, one a line: "N COMMAND". Their
# output comes back between "@@begin N" and "@@end N STATUS".

# await_path PATH SECONDS: until PATH exists, polled every 0.1 s.
await_path() {
  tries=$(($2 * 10))
  until [ -e "$1" ]; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || return 1
    sleep 0.1
  done
}

# await_text FILE TEXT SECONDS: until FILE holds TEXT.
await_text() {
  tries=$(($3 * 10))
  until grep -q "$2" "$1" 2>/dev/null; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || return 1
    sleep 0.1
  done
}

cd /tmp || exit 1
echo "@@agent-ready $(cut -d' ' -f1 /proc/uptime)"
while read -r number command; do
  [ -n "$number" ] || continue
  echo "@@begin $number"
  eval "$command"
  status=$?
  echo "@@end $number $status"
done
echo "@@agent-gone"
poweroff -f
