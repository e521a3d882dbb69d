#!/usr/bin/env bash
# A Twin pair whose younger folder lies on an exFAT stick mounted through FUSE (type
# "fuseblk", whole-second times, names that fold case), on a loop device: the elder's
# Photo.JPG and photo.jpg both keep their contents over two runs, the stick takes one of them
# and the other is reported, and the second run copies and replaces nothing.
# Usage: exfat_pair_test.sh ORVANTA_CLI
# Skips (77) without root, /dev/fuse, a free loop device or the exFAT tools
# (apt install exfat-fuse exfatprogs).
set -uo pipefail
cli=$1
skip() { echo "SKIP: $*"; exit 77; }
[ "$(id -u)" = 0 ] || skip "loop devices and mounts need root"
[ -c /dev/fuse ] || skip "/dev/fuse is missing"
command -v mkfs.exfat >/dev/null || skip "mkfs.exfat is missing (apt install exfatprogs)"
command -v mount.exfat-fuse >/dev/null || skip "mount.exfat-fuse is missing (apt install exfat-fuse)"
losetup -f >/dev/null 2>&1 || skip "no free loop device (losetup -f)"

work=$(mktemp -d)
loop=
cleanup() {
  mountpoint -q "$work/stick" && umount "$work/stick"
  [ -n "$loop" ] && losetup -d "$loop"
  rm -rf "$work"
}
trap cleanup EXIT
truncate -s 32M "$work/stick.img"
mkfs.exfat -L ORVTEST "$work/stick.img" >/dev/null || skip "mkfs.exfat failed"
loop=$(losetup -f --show "$work/stick.img") || skip "no loop device could be attached"
mkdir "$work/stick"
mount.exfat-fuse "$loop" "$work/stick" 2>/dev/null || skip "exfat-fuse could not mount"

export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
  XDG_STATE_HOME="$work/state" XDG_CACHE_HOME="$work/cache" TZ=UTC LC_ALL=C.UTF-8
mkdir -p "$HOME" "$work/elder/sub" "$work/history"
printf 'upper case' >"$work/elder/Photo.JPG"
printf 'lower case!' >"$work/elder/photo.jpg"
printf 'notes' >"$work/elder/sub/notes.txt"
# A time the stick cannot keep: it stores the whole second.
touch -d "2024-03-01 10:00:00.123456789" "$work/elder/sub/notes.txt"

failed=0
fail() { echo "FAIL: $*"; failed=1; }
run() {
  "$cli" run twins >"$work/out" 2>&1
  local status=$?
  # 6: the name left alone is reported as skipped work.
  [ "$status" = 0 ] || [ "$status" = 6 ] || { cat "$work/out"; fail "run twins exited $status"; }
}
"$cli" twins add P "$work/elder" "$work/stick/P" >/dev/null 2>&1 || fail "twins add"
"$cli" settings set twins.history-folder "$work/history" >/dev/null 2>&1 || fail "history folder"
"$cli" settings set twins.history on >/dev/null 2>&1 || fail "history on"
"$cli" settings set twins.enabled on >/dev/null 2>&1 || fail "twins on"
grep -q fuseblk /proc/mounts || fail "the stick is not mounted through FUSE"

run
grep -q "another spelling" "$work/out" || fail "the second spelling was not reported: $(cat "$work/out")"
snapshot() {
  (cd "$work" && find elder stick/P history -type f -printf '%p %s %T@ %C@ %i\n' | sort)
}
snapshot >"$work/first"
run
snapshot >"$work/second"

[ "$(cat "$work/elder/Photo.JPG")" = "upper case" ] || fail "elder Photo.JPG lost its contents"
[ "$(cat "$work/elder/photo.jpg")" = "lower case!" ] || fail "elder photo.jpg lost its contents"
stick=$(ls "$work/stick/P" | grep -ci '^photo\.jpg$')
[ "$stick" = 1 ] || fail "the stick holds $stick photo files"
[ "$(cat "$work/stick/P/Photo.JPG")" = "upper case" ] || fail "the stick's copy is not the first spelling's"
[ "$(cat "$work/stick/P/sub/notes.txt")" = "notes" ] || fail "notes.txt was not copied"
[ -z "$(find "$work/history" -type f)" ] || fail "a run put something into history: $(find "$work/history" -type f)"
diff "$work/first" "$work/second" || fail "the second run changed files"
[ "$failed" = 0 ] && echo "PASS"
exit "$failed"
