#!/usr/bin/env bash
# Measures Orvanta's engines against the tools a user would otherwise pick, on seeded trees,
# and prints medians and ratios. Usage: bench/run.sh [--reps N] [--sets small,tiny,large]
#                                                     [--dir WORKDIR]
set -euo pipefail
cd "$(dirname "$0")/.."
reps=3
sets="small,tiny,large"
work=${TMPDIR:-/tmp}/orvanta-bench
while [ $# -gt 0 ]; do
  case "$1" in
    --reps) reps=$2; shift 2 ;;
    --sets) sets=$2; shift 2 ;;
    --dir) work=$2; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done

scripts/install-deps.sh
need=()
for p in rsync unison time; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${need[@]}"
fi

cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVANTA_GUI=OFF \
  -DORVANTA_TESTS=OFF >/dev/null
cmake --build build-bench --target orvanta-bench >/dev/null
bench=$PWD/build-bench/bench/orvanta-bench

mkdir -p "$work"
work=$(cd "$work" && pwd)
export HOME=$work/home XDG_DATA_HOME=$work/home/.local/share XDG_CONFIG_HOME=$work/home/.config
export UNISON=$work/home/.unison
mkdir -p "$HOME"

# time_cmd LABEL CMD...: runs CMD once under GNU time; appends "seconds peak_kb" to LABEL's file.
time_cmd() {
  local label=$1; shift
  sync
  /usr/bin/time -f '%e %M' -o "$work/.t" "$@" >/dev/null 2>"$work/.err" || {
    echo "failed: $*" >&2; cat "$work/.err" >&2; exit 1; }
  cat "$work/.t" >>"$work/$label.times"
}
median() { sort -n | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }
seconds() { cut -d' ' -f1 "$work/$1.times" | median; }
peak() { cut -d' ' -f2 "$work/$1.times" | sort -n | tail -1; }
row() { # row TITLE OURS THEIRS
  local a b
  a=$(seconds "$2"); b=$(seconds "$3")
  printf '%-44s %9.2f s %9.2f s %7.2f   %8s KB %8s KB\n' "$1" "$a" "$b" \
    "$(awk -v a="$a" -v b="$b" 'BEGIN {print (b > 0 ? a / b : 0)}')" "$(peak "$2")" "$(peak "$3")"
}
fresh() { rm -rf "$@"; }
# The filesystem may still be freeing (and discarding) the blocks of a removed tree after the
# sync; whatever is measured next would pay for it. Waits until the disk's counters of reads,
# writes and discards stand still for a second (at most 60 s), or 2 s where they cannot be read.
disk_stat=/sys/class/block/$(basename "$(df -P "$work" | awk 'NR==2 {print $1}')")/stat
settle() {
  sync
  if [ ! -r "$disk_stat" ]; then sleep 2; return; fi
  local before after i
  for i in $(seq 60); do
    before=$(awk '{print $1, $5, $12}' "$disk_stat"); sleep 1
    after=$(awk '{print $1, $5, $12}' "$disk_stat")
    [ "$before" = "$after" ] && return
  done
}

printf '%s, %s cores, %s\n' "$(uname -sr)" "$(nproc)" "$(df -T "$work" | awk 'NR==2 {print $2}')"
printf '%-44s %11s %11s %7s   %11s %11s\n' "measurement (median of $reps)" orvanta other ratio \
  "orv peak" "other peak"

IFS=, read -r -a set_list <<<"$sets"
for set in "${set_list[@]}"; do
  src=$work/src-$set
  [ -d "$src" ] || "$bench" gen "$set" 7 "$src"
  rm -f "$work"/*.times

  # Each first copy goes into a destination removed and settled just before it, and the order
  # of the tools turns with each repetition, so that none always follows the same removal.
  first_copy() {
    case $1 in
      mirror) fresh "$work/m"; mkdir -p "$work/m"; settle
              time_cmd mirror_first "$bench" mirror "$src" "$work/m" ;;
      cp) fresh "$work/cp"; settle; time_cmd cp_first cp -a "$src" "$work/cp" ;;
      cp_sync) fresh "$work/cp"; settle
               time_cmd cp_sync sh -c "cp -a '$src' '$work/cp' && sync" ;;
      rsync) fresh "$work/rs"; settle; time_cmd rsync_first rsync -a --delete "$src/" "$work/rs/" ;;
    esac
  }
  kinds=(mirror cp cp_sync rsync)
  for r in $(seq "$reps"); do
    for i in 0 1 2 3; do first_copy "${kinds[$(((i + r - 1) % 4))]}"; done
  done
  for r in $(seq "$reps"); do
    time_cmd mirror_noop "$bench" mirror "$src" "$work/m"
    time_cmd rsync_noop rsync -a --delete "$src/" "$work/rs/"
  done
  for r in $(seq "$reps"); do
    "$bench" change "$src" 1 "$((100 + r))" >/dev/null
    time_cmd mirror_change "$bench" mirror "$src" "$work/m"
    time_cmd rsync_change rsync -a --delete "$src/" "$work/rs/"
  done
  for r in $(seq "$reps"); do
    fresh "$work/y" "$work/uy" "$UNISON" "$XDG_DATA_HOME/Orvanta"; mkdir -p "$work/y" "$work/uy"
    settle
    time_cmd twin_first "$bench" twin "$src" "$work/y"
    time_cmd unison_first unison -batch -silent "$src" "$work/uy"
    time_cmd twin_noop "$bench" twin "$src" "$work/y"
    time_cmd unison_noop unison -batch -silent "$src" "$work/uy"
  done
  for r in $(seq "$reps"); do
    time_cmd scan "$bench" scan "$src"
    time_cmd find_sum sh -c "find '$src' -type f -printf '%s\n' | awk '{s+=\$1} END {print s}'"
  done

  row "$set: Mirror first copy vs cp -a" mirror_first cp_first
  row "$set: Mirror first copy vs cp -a && sync" mirror_first cp_sync
  row "$set: Mirror first copy vs rsync -a --delete" mirror_first rsync_first
  row "$set: Mirror no-op vs rsync -a --delete" mirror_noop rsync_noop
  row "$set: Mirror 1 % changed vs rsync -a --delete" mirror_change rsync_change
  row "$set: Twin first run vs unison -batch" twin_first unison_first
  row "$set: Twin no-op vs unison -batch" twin_noop unison_noop
  row "$set: size scan vs find -printf %s sum" scan find_sum
done
fresh "$work/m" "$work/cp" "$work/rs" "$work/y" "$work/uy"
