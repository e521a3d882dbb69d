#!/usr/bin/env bash
# Measures Orvanta as a user runs it (orvanta-cli run ...), its engines alone beside it, and
# the tools a user would otherwise pick at their steady state, on seeded trees; the no-op runs
# also against the floor, both trees read once by a minimal reader. Prints the median of each
# with its spread and the ratios; then the start-up time of orvanta-cli status and the tray
# program's idle CPU share.
# Usage: bench/run.sh [--reps N] [--sets small,tiny,large,huge] [--dir WORKDIR] [--idle-seconds S]
set -euo pipefail
cd "$(dirname "$0")/.."
reps=3
sets="small,tiny,large"
work=${TMPDIR:-/tmp}/orvanta-bench
idle_seconds=60
while [ $# -gt 0 ]; do
  case "$1" in
    --reps) reps=$2; shift 2 ;;
    --sets) sets=$2; shift 2 ;;
    --dir) work=$2; shift 2 ;;
    --idle-seconds) idle_seconds=$2; shift 2 ;;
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

# What is measured, built as the packages are (the project's default build type, warnings as
# errors as in the test build, so that ccache can share the objects of either): the benchmark
# program, orvanta-cli and the tray program.
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANTA_TESTS=OFF \
  -DORVANTA_WERROR=ON "${launcher[@]}" >/dev/null
targets=(orvanta-bench orvanta-cli)
grep -q '^build orvanta:' build-bench/build.ninja && targets+=(orvanta)
cmake --build build-bench --target "${targets[@]}" >/dev/null
bench=$PWD/build-bench/bench/orvanta-bench
cli=$PWD/build-bench/orvanta-cli
tray=$PWD/build-bench/orvanta
[ -x "$tray" ] || tray=""

mkdir -p "$work"
work=$(cd "$work" && pwd)
export HOME=$work/home XDG_DATA_HOME=$work/home/.local/share XDG_CONFIG_HOME=$work/home/.config
export XDG_STATE_HOME=$work/home/.local/state XDG_RUNTIME_DIR=$work/home/run
export UNISON=$work/home/.unison
rm -rf "$HOME"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done' EXIT

# time_cmd LABEL CMD...: runs CMD once; appends "seconds peak_kb" to LABEL's file. The wall
# time is taken around GNU time, which reports the peak resident memory.
time_cmd() {
  local label=$1; shift
  local start end
  sync
  start=$EPOCHREALTIME
  /usr/bin/time -f '%M' -o "$work/.t" "$@" >/dev/null 2>"$work/.err" || {
    echo "failed: $*" >&2; cat "$work/.err" >&2; exit 1; }
  end=$EPOCHREALTIME
  echo "$(awk -v a="$start" -v b="$end" 'BEGIN {printf "%.4f", b - a}') $(tail -n1 "$work/.t")" \
    >>"$work/$label.times"
}
# stats LABEL: "median min max peak" of LABEL's runs.
stats() {
  sort -n "$work/$1.times" | awk '{t[NR] = $1; if ($2 > m) m = $2}
    END {med = NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2
         print med, t[1], t[NR], m}'
}
cell() { # cell LABEL [DECIMALS]: "0.17 s (0.16-0.19)" for LABEL, or "-" without one
  [ -n "$1" ] && [ -f "$work/$1.times" ] || { printf '%s' '-'; return; }
  stats "$1" | awk -v d="${2:-2}" '{printf "%.*f s (%.*f-%.*f)", d, $1, d, $2, d, $3}'
}
ratio() {
  [ -n "$1" ] && [ -f "$work/$1.times" ] || { printf '%s' '-'; return; }
  awk -v a="$(stats "$1" | cut -d' ' -f1)" -v b="$(stats "$2" | cut -d' ' -f1)" \
    'BEGIN {printf "%.2f", (b > 0 ? a / b : 0)}'
}
peak() { [ -n "$1" ] && [ -f "$work/$1.times" ] && stats "$1" | awk '{print $4 " KB"}' || echo -; }
row() { # row TITLE CLI ENGINE OTHER
  printf '%-46s %-20s %-20s %-20s %9s %9s %11s %11s\n' "$1" "$(cell "$2")" "$(cell "$3")" \
    "$(cell "$4")" "$(ratio "$2" "$4")" "$(ratio "$3" "$4")" "$(peak "$2")" "$(peak "$4")"
}
fresh() { rm -rf "$@"; }
# The filesystem may still be freeing (and discarding) the blocks of a removed tree after the
# sync; whatever is measured next would pay for it. Waits until the disk's counters of reads,
# writes and discards stand still for a second, or 2 s where they cannot be read. Where other
# work keeps the disk busy they never stand still: the wait ends after 20 s all the same.
disk_stat=/sys/class/block/$(basename "$(df -P "$work" | awk 'NR==2 {print $1}')")/stat
settle() {
  sync
  if [ ! -r "$disk_stat" ]; then sleep 2; return 0; fi
  local before after i
  for i in $(seq 20); do
    before=$(awk '{print $1, $5, $12}' "$disk_stat"); sleep 1
    after=$(awk '{print $1, $5, $12}' "$disk_stat")
    [ "$before" = "$after" ] && return 0
  done
  return 0
}
# rotate N R: the indexes 0..N-1 starting at R mod N, so that no kind always runs first.
rotate() { local i; for ((i = 0; i < $1; i++)); do echo $(((i + $2) % $1)); done; }

# The settings a user would make: every feature on, over the set's tree.
setting() { "$cli" settings set "$@" >/dev/null; }
configure() {
  local src=$1
  rm -f "$XDG_CONFIG_HOME/Pelmoro/Orvanta.reg"
  mkdir -p "$work/mc" "$work/y" "$work/forgets"
  setting Forgets フォルダ "$work/forgets"
  setting Forgets 使用 1
  setting Mirror フォルダ "$work/mc"
  setting Mirror フォルダ0 "bench;$src"
  setting Mirror 使用 1
  # The pair has the benchmark program's name and folders, so both share its list file.
  setting Sync データ100 "bench;$src;"
  setting Sync データ200 "bench;$work/y;"
  setting Sync 使用 1
  setting Setting Registry 100
}

printf '%s, %s cores, %s\n' "$(uname -sr)" "$(nproc)" "$(df -T "$work" | awk 'NR==2 {print $2}')"
printf '%-46s %-20s %-20s %-20s %9s %9s %11s %11s\n' \
  "median of $reps (min-max)" orvanta-cli engine other cli/other eng/other "cli peak" \
  "other peak"

IFS=, read -r -a set_list <<<"$sets"
for set in "${set_list[@]}"; do
  src=$work/src-$set
  [ -d "$src" ] || "$bench" gen "$set" 7 "$src"
  rm -f "$work"/*.times
  configure "$src"

  # Mirror first copies: each into a destination removed and settled just before it, the
  # order of the tools turning with each repetition.
  first_copy() {
    case $1 in
      0) fresh "$work/mc"; mkdir -p "$work/mc"; settle
         time_cmd cli_first "$cli" run mirror ;;
      1) fresh "$work/me"; mkdir -p "$work/me"; settle
         time_cmd mirror_first "$bench" mirror "$src" "$work/me"
         # The same with the journal of actions kept, into a journal of its own.
         fresh "$work/mj" "$work/journal.sqlite"*; mkdir -p "$work/mj"; settle
         time_cmd mirror_first_journal "$bench" mirror "$src" "$work/mj" journal "$work/journal.sqlite" ;;
      2) fresh "$work/cp"; settle; time_cmd cp_first cp -a "$src" "$work/cp" ;;
      3) fresh "$work/cp"; settle; time_cmd cp_sync sh -c "cp -a '$src' '$work/cp' && sync" ;;
      4) fresh "$work/rs"; settle; time_cmd rsync_first rsync -a --delete "$src/" "$work/rs/" ;;
    esac
  }
  for r in $(seq "$reps"); do
    for k in $(rotate 5 "$r"); do first_copy "$k"; done
  done

  # Mirror no-op: one unmeasured run of each first (rsync's warm-up), then alternating runs.
  # The floor: the source and the copy orvanta-cli keeps of it, each read once.
  mirror_copy=$work/mc/移身/$(basename "$src")
  noop() {
    case $1 in
      0) time_cmd "${2}cli_noop" "$cli" run mirror ;;
      1) time_cmd "${2}mirror_noop" "$bench" mirror "$src" "$work/me" ;;
      2) time_cmd "${2}rsync_noop" rsync -a --delete "$src/" "$work/rs/" ;;
      3) time_cmd "${2}floor_mirror" "$bench" walk "$src" "$mirror_copy" ;;
    esac
  }
  for k in 0 1 2 3; do noop "$k" warm_; done
  for r in $(seq "$reps"); do
    for k in $(rotate 4 "$r"); do noop "$k" ""; done
  done

  # 1 % of the files changed before each repetition; each tool copies the same change.
  for r in $(seq "$reps"); do
    "$bench" change "$src" 1 "$((100 + r))" >/dev/null
    for k in $(rotate 3 "$r"); do
      case $k in
        0) time_cmd cli_change "$cli" run mirror ;;
        1) time_cmd mirror_change "$bench" mirror "$src" "$work/me"
           time_cmd mirror_change_journal "$bench" mirror "$src" "$work/mj" journal "$work/journal.sqlite" ;;
        2) time_cmd rsync_change rsync -a --delete "$src/" "$work/rs/" ;;
      esac
    done
  done

  # Twin first runs: into an empty younger folder with no list file or Unison archive.
  list_folder=$XDG_DATA_HOME/Orvanta
  for r in $(seq "$reps"); do
    for k in $(rotate 3 "$r"); do
      case $k in
        0) fresh "$work/y" "$list_folder"; mkdir -p "$work/y"; settle
           time_cmd cli_twin_first "$cli" run twins ;;
        1) fresh "$work/y" "$list_folder"; mkdir -p "$work/y"; settle
           time_cmd twin_first "$bench" twin "$src" "$work/y" ;;
        2) fresh "$work/uy" "$UNISON"; mkdir -p "$work/uy"; settle
           time_cmd unison_first unison -batch -silent "$src" "$work/uy" ;;
      esac
    done
  done
  # Twin no-op at steady state: Unison has built its archive and run twice over the unchanged
  # tree before anything is measured; ours ran once more as well.
  # Ours ran twice more as well: its first no-op after a copy run writes the list in the
  # order it walks in, and the next ones find it as they would write it.
  time_cmd warm_cli_twin "$cli" run twins
  time_cmd warm_cli_twin "$cli" run twins
  time_cmd warm_unison unison -batch -silent "$src" "$work/uy"
  time_cmd warm_unison unison -batch -silent "$src" "$work/uy"
  for r in $(seq "$reps"); do
    for k in $(rotate 4 "$r"); do
      case $k in
        0) time_cmd cli_twin_noop "$cli" run twins ;;
        1) time_cmd twin_noop "$bench" twin "$src" "$work/y" ;;
        2) time_cmd unison_noop unison -batch -silent "$src" "$work/uy" ;;
        3) time_cmd floor_twin "$bench" walk "$src" "$work/y" ;;
      esac
    done
  done

  for r in $(seq "$reps"); do
    time_cmd scan "$bench" scan "$src"
    time_cmd find_sum sh -c "find '$src' -type f -printf '%s\n' | awk '{s+=\$1} END {print s}'"
  done

  row "$set: Mirror first copy vs cp -a && sync" cli_first mirror_first cp_sync
  row "$set: Mirror first copy vs cp -a" cli_first mirror_first cp_first
  row "$set: Mirror first copy vs rsync -a --delete" cli_first mirror_first rsync_first
  row "$set: Mirror no-op vs rsync -a --delete" cli_noop mirror_noop rsync_noop
  row "$set: Mirror no-op vs floor" cli_noop mirror_noop floor_mirror
  row "$set: Mirror 1 % changed vs rsync" cli_change mirror_change rsync_change
  row "$set: Twin first run vs unison -batch" cli_twin_first twin_first unison_first
  row "$set: Twin no-op vs unison (steady)" cli_twin_noop twin_noop unison_noop
  row "$set: Twin no-op vs floor" cli_twin_noop twin_noop floor_twin
  row "$set: size scan vs find -printf %s sum" "" scan find_sum
  # The journal of actions: the engine's Mirror run with it against the same run without it.
  printf '%-46s %-20s %-20s %-20s %9s\n' "$set: journal kept: first copy, 1 % changed" "" \
    "$(cell mirror_first_journal)" "$(cell mirror_change_journal)" \
    "$(ratio mirror_first_journal mirror_first)/$(ratio mirror_change_journal mirror_change)"
done

# The journal's own cost: 100,000 rows as a Mirror run writes them, one transaction each.
fresh "$work/fill.sqlite"*
printf '%-46s %s\n' "journal: 100,000 actions" "$("$bench" journal-fill "$work/fill.sqlite" 100000)"
fresh "$work/fill.sqlite"*

# orvanta-cli status over the last set's settings (every feature on): process start, settings
# load, the capacity read and the log's tail. Beside it the bare process start (--version).
rm -f "$work"/status.times "$work"/version.times
for r in $(seq $((reps * 5))); do
  time_cmd status "$cli" status
  time_cmd version "$cli" --version
done
printf '%-46s %-20s %-20s %-20s\n' "orvanta-cli status start-up" "$(cell status 3)" "" \
  "$(cell version 3)  (--version)"

# The tray program's idle CPU share with every feature on (the last set's settings), over
# IDLE seconds after 10 s to settle, on a virtual display with an XEmbed tray.
if [ -n "$tray" ] && command -v xvfb-run >/dev/null && command -v trayer >/dev/null; then
  cat >"$work/idle.sh" <<EOF
#!/usr/bin/env bash
export DBUS_SESSION_BUS_ADDRESS=disabled: QT_QPA_PLATFORM=xcb
trayer --edge top --align right --widthtype request --height 32 --SetDockType true \
  --transparent false >/dev/null 2>&1 &
panel=\$!
sleep 1
"$tray" >/dev/null 2>"$work/tray.log" &
pid=\$!
sleep 10
ticks() { awk '{print \$14 + \$15}' /proc/\$pid/stat; }
a=\$(ticks); start=\$EPOCHREALTIME
sleep $idle_seconds
b=\$(ticks); end=\$EPOCHREALTIME
kill \$pid; wait \$pid 2>/dev/null; kill \$panel
awk -v a="\$a" -v b="\$b" -v s="\$start" -v e="\$end" -v hz="$(getconf CLK_TCK)" \
  'BEGIN {printf "%.3f %% of one core (%.2f s of CPU in %.0f s)\n", 100 * (b - a) / hz / (e - s), (b - a) / hz, e - s}'
EOF
  chmod +x "$work/idle.sh"
  idle=$(xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" "$work/idle.sh")
  printf '%-46s %s\n' "tray program idle, every feature on" "$idle"
else
  printf '%-46s %s\n' "tray program idle, every feature on" "not measured (no Qt build or no xvfb/trayer)"
fi
fresh "$work/mc" "$work/me" "$work/mj" "$work/journal.sqlite"* "$work/cp" "$work/rs" "$work/y" \
  "$work/uy" "$work/forgets"
