#!/usr/bin/env bash
# The tray program in a real tray on a virtual display: an XEmbed panel (trayer) and a
# StatusNotifierItem watcher with a registered host on a private session bus. Each part
# skips, saying why, when a tool it needs is missing. Usage: real_tray_test.sh ORVANTA ORVANTA_CLI
set -uo pipefail
. "$(dirname "$0")/virtual_display.sh"
tray=$1
cli=$2
skip=77
need() {
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (scripts/install-deps.sh)"; exit $skip; }
  done
}
need Xvfb xdotool trayer dbus-run-session status-notifier-watcher gdbus busctl
# Private buses without service directories: nothing installed is activated on them.
bus_config=$(cd "$(dirname "$0")" && pwd)/private-session-bus.conf

home=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; wait 2>/dev/null; rm -rf "$home"' EXIT
# Started by the outermost run of this script only; anything it runs shares the display.
if [ -z "${ORVANTA_IN_XVFB:-}" ]; then
  export ORVANTA_IN_XVFB=1
  start_virtual_display "$home"
fi
mkdir -p "$home/run" "$home/src" "$home/mirror"
chmod 700 "$home/run"
# The windows are found by their Japanese titles, whatever the machine's language.
export LANGUAGE=ja
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share \
  XDG_STATE_HOME=$home/.local/state XDG_RUNTIME_DIR=$home/run TZ=UTC QT_QPA_PLATFORM=xcb
echo hello >"$home/src/a.txt"
"$cli" settings set Mirror フォルダ "$home/mirror" >/dev/null
"$cli" settings set Mirror フォルダ0 "src;$home/src" >/dev/null
"$cli" settings set Mirror 使用 1 >/dev/null
"$cli" settings set Setting ダブルクリック 2 >/dev/null
"$cli" settings set Setting Registry 100 >/dev/null

# Waits up to 10 s for a command to succeed.
until_ok() {
  for _ in $(seq 200); do "$@" >/dev/null 2>&1 && return 0; sleep 0.05; done
  return 1
}
fail() { echo "FAIL: $*"; exit 1; }

xembed() {
  export DBUS_SESSION_BUS_ADDRESS=disabled:
  trayer --edge top --align right --widthtype request --height 32 --SetDockType true \
    --transparent false &
  until_ok xdotool search --onlyvisible --class trayer || fail "trayer did not come up"
  "$tray" 2>"$home/xembed.log" &
  local pid=$!
  until_ok xdotool search --onlyvisible --class orvanta || fail "no tray icon window"
  local icon
  icon=$(xdotool search --onlyvisible --class orvanta | head -n1)
  # A double-click runs the marked action: the Mirror run.
  xdotool mousemove --window "$icon" 8 8 click --repeat 2 --delay 80 1
  until_ok test -f "$home/mirror/移身/src/a.txt" || fail "the double-click ran no Mirror run"
  echo "ok: double-click on the XEmbed icon ran the Mirror folder"
  # Its progress window closes at the run's end; the menu is grey while it is open.
  until_ok sh -c "! xdotool search --onlyvisible --name '実行中'" ||
    fail "the progress window stayed open after the run"
  echo "ok: the progress window closed at the run's end"
  # The context menu opens; its last item is Exit.
  xdotool mousemove --window "$icon" 8 8 click 3
  sleep 0.5
  xdotool key Up Return
  for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.05; done
  kill -0 $pid 2>/dev/null && fail "the menu's last item did not end the program"
  wait $pid || fail "the program ended with status $?"
  echo "ok: right-click opened the menu, its last item ended the program"
  kill %1 2>/dev/null
  wait 2>/dev/null
}

sni() {
  status-notifier-watcher &
  until_ok busctl --user status org.kde.StatusNotifierWatcher || fail "no watcher"
  if [ "${1:-}" = late ]; then
    "$tray" 2>"$home/sni.log" &
    until_ok grep -q "running (pid" "$home/sni.log" || fail "the program did not start"
  fi
  gdbus call --session -d org.kde.StatusNotifierWatcher -o /StatusNotifierWatcher \
    -m org.kde.StatusNotifierWatcher.RegisterStatusNotifierHost org.kde.StatusNotifierHost-test >/dev/null
  if [ "${1:-}" != late ]; then
    "$tray" 2>"$home/sni.log" &
  fi
  items() {
    busctl --user get-property org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
      org.kde.StatusNotifierWatcher RegisteredStatusNotifierItems
  }
  until_ok sh -c "busctl --user get-property org.kde.StatusNotifierWatcher /StatusNotifierWatcher org.kde.StatusNotifierWatcher RegisteredStatusNotifierItems | grep -q ':'" ||
    fail "the item never registered ($(cat "$home/sni.log"))"
  local service
  service=$(items | grep -o ':[0-9.]*' | head -n1)
  local layout
  layout=$(gdbus call --session -d "$service" -o /MenuBar -m com.canonical.dbusmenu.GetLayout -- 0 -1 '[]')
  for label in 忘却フォルダを開く 移身を実行 双子フォルダ設定 その他の設定 バージョン情報 終了; do
    grep -q "$label" <<<"$layout" || fail "menu label $label missing"
  done
  echo "ok: StatusNotifierItem registered${1:+ after a restart}, its menu exported with the labels"
  local exit_id
  exit_id=$(grep -o "([0-9]*, {[^}]*'label': <'終了'>" <<<"$layout" | grep -o '^([0-9]*' | tr -d '(')
  [ -n "$exit_id" ] || fail "no id for 終了"
  gdbus call --session -d "$service" -o /MenuBar -m com.canonical.dbusmenu.Event -- "$exit_id" clicked '<"">' 0 >/dev/null
  for _ in $(seq 100); do grep -q "ended" "$home/sni.log" && break; sleep 0.05; done
  grep -q "ended" "$home/sni.log" || fail "the menu event did not end the program"
  echo "ok: the menu's Event ran its command"
}

case "${ORVANTA_PART:-all}" in
  all)
    ORVANTA_PART=xembed "$0" "$@" || exit $?
    ORVANTA_PART=sni dbus-run-session --config-file="$bus_config" -- "$0" "$@" || exit $?
    ORVANTA_PART=late dbus-run-session --config-file="$bus_config" -- "$0" "$@" || exit $? ;;
  xembed) xembed ;;
  sni) sni ;;
  late) sni late ;;
esac
