#!/usr/bin/env bash
# The Twin settings dialog on a virtual display with an XEmbed tray: opened from the tray menu,
# a pair registered through the registration dialog by keyboard (xdotool), OK pressed, and the
# stored pair run by orvanta-cli. Skips, saying why, when a tool it needs is missing.
# Usage: real_twin_dialog_test.sh ORVANTA ORVANTA_CLI
set -uo pipefail
. "$(dirname "$0")/virtual_display.sh"
tray=$1
cli=$2
skip=77
for tool in Xvfb xdotool trayer; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (scripts/install-deps.sh)"; exit $skip; }
done

# ASCII paths only: xdotool types them key by key.
home=$(mktemp -d /tmp/orvanta-twin.XXXXXX)
trap 'kill $(jobs -p) 2>/dev/null; wait 2>/dev/null; rm -rf "$home"' EXIT
# Started by the outermost run of this script only; anything it runs shares the display.
if [ -z "${ORVANTA_IN_XVFB:-}" ]; then
  export ORVANTA_IN_XVFB=1
  start_virtual_display "$home"
fi
mkdir -p "$home/run" "$home/elder" "$home/younger"
chmod 700 "$home/run"
# The windows are found by their Japanese titles, whatever the machine's language.
export LANGUAGE=ja
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share \
  XDG_STATE_HOME=$home/.local/state XDG_RUNTIME_DIR=$home/run TZ=UTC QT_QPA_PLATFORM=xcb \
  DBUS_SESSION_BUS_ADDRESS=disabled:
echo elder >"$home/elder/e.txt"
echo younger >"$home/younger/y.txt"
# Settings saved before (no first-run dialogs), the Twin folders off until the dialog turns
# them on.
"$cli" settings set Setting Registry 100 >/dev/null

until_ok() {
  for _ in $(seq 200); do "$@" >/dev/null 2>&1 && return 0; sleep 0.05; done
  return 1
}
fail() { echo "FAIL: $*"; [ -f "$home/tray.log" ] && cat "$home/tray.log"; exit 1; }
# Waits for a window of the title and gives it the keyboard (there is no window manager).
focus_window() {
  until_ok xdotool search --onlyvisible --name "$1" || fail "no window \"$1\""
  local w
  w=$(xdotool search --onlyvisible --name "$1" | head -n1)
  xdotool windowfocus --sync "$w"
  sleep 0.3
}

trayer --edge top --align right --widthtype request --height 32 --SetDockType true \
  --transparent false &
until_ok xdotool search --onlyvisible --class trayer || fail "trayer did not come up"
"$tray" 2>"$home/tray.log" &
pid=$!
until_ok xdotool search --onlyvisible --class orvanta || fail "no tray icon window"
icon=$(xdotool search --onlyvisible --class orvanta | head -n1)

# The menu from its end: 終了, バージョン情報, その他の設定, 双子フォルダ設定.
xdotool mousemove --window "$icon" 8 8 click 3
sleep 0.5
xdotool key Up Up Up Up Return
focus_window '双子のフォルダ設定'
# The focus starts on the switch: on, then over the list to "新規登録...".
xdotool key space Tab Tab space
focus_window '双子の登録'
xdotool key ctrl+a
xdotool type --delay 20 "Pair1"
xdotool key Tab
xdotool type --delay 20 "$home/elder"
xdotool key Tab Tab
xdotool type --delay 20 "$home/younger"
# Enter is swallowed by the dialog: OK is pressed with the space bar.
xdotool key Return Tab Tab space
sleep 0.5
xdotool search --onlyvisible --name '双子の登録' >/dev/null 2>&1 && fail "the registration dialog stayed open"
focus_window '双子のフォルダ設定'
# From "新規登録...": 削除, the interval, the history switch, its browse button, OK (the
# history field and count are grey).
xdotool key Escape Tab Tab Tab Tab Tab space
for _ in $(seq 100); do
  "$cli" settings list Sync 2>/dev/null | grep -q "Pair1;$home/elder" && break
  sleep 0.05
done
listed=$("$cli" settings list Sync)
grep -q "Pair1;$home/elder;" <<<"$listed" || fail "the pair was not stored: $listed"
grep -q "Pair1;$home/younger;" <<<"$listed" || fail "the younger side was not stored: $listed"
echo "ok: a pair registered through the Twin dialog by keyboard was stored on OK"

# The tray ends (its last item), and the pair runs.
xdotool mousemove --window "$icon" 8 8 click 3
sleep 0.5
xdotool key Up Return
for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.05; done
kill -0 $pid 2>/dev/null && fail "the tray did not end"
"$cli" run twins >/dev/null || fail "orvanta-cli run twins failed"
[ "$(cat "$home/younger/e.txt" 2>/dev/null)" = elder ] || fail "the pair did not run"
[ "$(cat "$home/elder/y.txt" 2>/dev/null)" = younger ] || fail "the pair did not run both ways"
echo "ok: the registered pair ran"
