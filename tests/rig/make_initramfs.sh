#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the guest's initramfs: busybox, the guest's scripts, the USB serial modules of the
# unpacked kernel, the programs given with the shared libraries that ldd names, and the
# terminfo entry of the form's pane.
#
#   make_initramfs.sh KERNEL_TREE OUTPUT PROGRAM...
set -euo pipefail

[ $# -ge 3 ] || { echo "usage: make_initramfs.sh KERNEL_TREE OUTPUT PROGRAM..." >&2; exit 2; }
kernel_tree=$1
output=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
mkdir -p "$root"/{bin,lib/modules,rig,usr/share/terminfo/t,etc}

cp /bin/busybox "$root/bin/busybox"
ln -s busybox "$root/bin/sh"
cp "$here/guest/init" "$root/init"
cp "$here/guest/agent.sh" "$root/rig/agent.sh"

for module in usb-common usbcore xhci-hcd xhci-pci usbserial ftdi_sio; do
  found=$(find "$kernel_tree/lib/modules" -name "$module.ko" -print -quit)
  [ -n "$found" ] || { echo "make_initramfs: no $module.ko in $kernel_tree" >&2; exit 1; }
  cp "$found" "$root/lib/modules/"
done

for program in "$@"; do
  strip --strip-debug -o "$root/bin/$(basename "$program")" "$program"
  # Each library at the path the dynamic loader looks for it.
  for library in $(ldd "$program" | grep -o '/[^ ]*'); do
    mkdir -p "$root$(dirname "$library")"
    cp -L "$library" "$root$library"
  done
done

entry=$(find /usr/share/terminfo /lib/terminfo -name tmux-256color -print -quit 2>/dev/null)
[ -n "$entry" ] || { echo "make_initramfs: no terminfo entry for tmux-256color" >&2; exit 1; }
cp -L "$entry" "$root/usr/share/terminfo/t/"

(cd "$root" && find . | cpio --quiet -o -H newc) | gzip -1 > "$output.part"
mv "$output.part" "$output"
