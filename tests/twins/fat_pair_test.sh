#!/usr/bin/env bash
# A Twin pair whose younger folder is new and empty on a FAT stick (an image made by
# mkfs.vfat, mounted by the kernel's vfat where it has one, else through fusefat, a FUSE driver
# that loses a time set on an open file when the file is renamed), history on: the first run
# copies the elder's files onto the stick and takes none of those copies for a newer version;
# the first, second and third run copy nothing back, add no history generation and change no
# elder time.
# Usage: fat_pair_test.sh ORVANTA_CLI
# Skips (77) without root, without mkfs.vfat (apt install dosfstools), or where neither the
# kernel's vfat nor fusefat (apt install fusefat) can mount the image.
set -uo pipefail
cli=$1
skip() { echo "SKIP: $*"; exit 77; }
[ "$(id -u)" = 0 ] || skip "mounts need root"
command -v mkfs.vfat >/dev/null || skip "mkfs.vfat is missing (apt install dosfstools)"

work=$(mktemp -d)
loop=
cleanup() {
  if mountpoint -q "$work/stick"; then
    umount "$work/stick" 2>/dev/null || fusermount -u "$work/stick" 2>/dev/null
  fi
  [ -n "$loop" ] && losetup -d "$loop"
  rm -rf "$work"
}
trap cleanup EXIT
truncate -s 32M "$work/stick.img"
mkfs.vfat -n ORVFAT "$work/stick.img" >/dev/null || skip "mkfs.vfat failed"
mkdir "$work/stick"
mounted=
if grep -qw vfat /proc/filesystems && loop=$(losetup -f --show "$work/stick.img" 2>/dev/null); then
  mount -t vfat "$loop" "$work/stick" 2>/dev/null && mounted=vfat
fi
if [ -z "$mounted" ] && command -v fusefat >/dev/null && [ -c /dev/fuse ]; then
  fusefat -o rw+ "$work/stick.img" "$work/stick" >/dev/null 2>&1 && mounted=fusefat
fi
[ -n "$mounted" ] || skip "neither the kernel's vfat nor fusefat (apt install fusefat) can mount a FAT image here"
echo "FAT through $mounted"

export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
  XDG_STATE_HOME="$work/state" XDG_CACHE_HOME="$work/cache" TZ=UTC LC_ALL=C.UTF-8
mkdir -p "$HOME" "$work/elder/sub" "$work/history" "$work/stick/P"
for i in 1 2 3 4 5 6; do
  printf 'file %s' "$i" >"$work/elder/f$i.txt"
  # Odd seconds and parts of one, which FAT cannot keep.
  touch -d "2024-03-01 10:00:0$i.123456789" "$work/elder/f$i.txt"
done
printf 'notes' >"$work/elder/sub/notes.txt"
touch -d "2024-03-01 10:00:07.5" "$work/elder/sub/notes.txt"

failed=0
fail() { echo "FAIL: $*"; failed=1; }
elder_times() { (cd "$work/elder" && find . -type f -printf '%p %T@\n' | sort); }
"$cli" twins add P "$work/elder" "$work/stick/P" >/dev/null 2>&1 || fail "twins add"
"$cli" settings set twins.history-folder "$work/history" >/dev/null 2>&1 || fail "history folder"
"$cli" settings set twins.history on >/dev/null 2>&1 || fail "history on"
"$cli" settings set twins.enabled on >/dev/null 2>&1 || fail "twins on"
elder_times >"$work/before"

for n in 1 2 3; do
  "$cli" run twins >"$work/out" 2>&1
  status=$?
  [ "$status" = 0 ] || { cat "$work/out"; fail "run $n exited $status"; }
  counts=$(grep -E "files? copied" "$work/out" | tail -n 1)
  # The first run copies the seven files onto the stick; none comes back, none is replaced.
  want=0
  [ "$n" = 1 ] && want=7
  echo "$counts" | grep -Eq "(^| )$want files? copied, 0 files? replaced" || fail "run $n: $counts"
  [ -z "$(find "$work/history" -mindepth 1)" ] || fail "run $n added to history: $(find "$work/history" -mindepth 1)"
  elder_times | diff "$work/before" - || fail "run $n changed elder times"
done
[ "$(cat "$work/stick/P/sub/notes.txt")" = "notes" ] || fail "notes.txt was not copied"
[ "$failed" = 0 ] && echo "PASS"
exit "$failed"
