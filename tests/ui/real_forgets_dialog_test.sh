#!/usr/bin/env bash
# The Forgets settings dialog on a virtual display with an XEmbed tray: opened from the tray
# menu, the share moved by keyboard (xdotool), OK pressed, and the new share found in the
# settings file. Skips, saying why, when a tool it needs is missing.
# Usage: real_forgets_dialog_test.sh ORVANTA ORVANTA_CLI
set -uo pipefail
. "$(dirname "$0")/virtual_display.sh"
tray=$1
cli=$2
skip=77
for tool in Xvfb xdotool trayer; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (scripts/install-deps.sh)"; exit $skip; }
done

home=$(mktemp -d /tmp/orvanta-forgets.XXXXXX)
trap 'kill $(jobs -p) 2>/dev/null; wait 2>/dev/null; rm -rf "$home"' EXIT
# Started by the outermost run of this script only; anything it runs shares the display.
if [ -z "${ORVANTA_IN_XVFB:-}" ]; then
  export ORVANTA_IN_XVFB=1
  start_virtual_display "$home"
fi
mkdir -p "$home/run" "$home/forgets"
chmod 700 "$home/run"
# The windows are found by their Japanese titles, whatever the machine's language.
export LANGUAGE=ja
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share \
  XDG_STATE_HOME=$home/.local/state XDG_RUNTIME_DIR=$home/run TZ=UTC QT_QPA_PLATFORM=xcb \
  DBUS_SESSION_BUS_ADDRESS=disabled:
settings=$XDG_CONFIG_HOME/Pelmoro/Orvanta.reg
# Settings saved before (no first-run dialogs), the Forgets folder on at a share of 30 %.
"$cli" settings set forgets.folder "$home/forgets" >/dev/null
"$cli" settings set forgets.capacity-percent 30 >/dev/null
"$cli" settings set forgets.enabled on >/dev/null
"$cli" settings set Setting Registry 100 >/dev/null
grep -q '^"保持容量(%)"=dword:0000001e$' "$settings" || { echo "FAIL: no share of 30 % to start from"; cat "$settings"; exit 1; }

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

# The menu from its start: 忘却フォルダを開く, 忘却フォルダ設定.
xdotool mousemove --window "$icon" 8 8 click 3
sleep 0.5
xdotool key Down Down Return
focus_window '忘却フォルダの設定'
# The focus starts on the switch: the folder, 参照, then the share's slider, moved five steps
# up; back over them and キャンセル to OK, pressed.
xdotool key Tab Tab Tab Right Right Right Right Right
xdotool key shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab space
for _ in $(seq 100); do
  grep -q '^"保持容量(%)"=dword:00000023$' "$settings" && break
  sleep 0.05
done
grep -q '^"保持容量(%)"=dword:00000023$' "$settings" || fail "the share of 35 % was not stored: $(cat "$settings")"
xdotool search --onlyvisible --name '忘却フォルダの設定' >/dev/null 2>&1 && fail "the dialog stayed open"
[ "$("$cli" settings get forgets.capacity-percent)" = 35 ] || fail "orvanta-cli reads another share"
echo "ok: the share changed in the Forgets settings dialog was stored on OK"

# The tray ends (its last item).
xdotool mousemove --window "$icon" 8 8 click 3
sleep 0.5
xdotool key Up Return
for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.05; done
kill -0 $pid 2>/dev/null && fail "the tray did not end"
echo "ok: the tray ended"
