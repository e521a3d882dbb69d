# Sourced by the tests that drive the tray program on a real X server.
#
# xvfb-run -a picks its display number by looking for lock files, so a stale lock, or the
# server of the test before still shutting down, can leave two servers on one socket and the
# clients of the second unable to connect. Here the server picks a free number itself
# (-displayfd) and reports it only once it accepts connections. It runs as a job of the
# sourcing shell, so the test's EXIT trap ("kill $(jobs -p); wait") stops it and waits until
# it is gone, and the next test never meets it.

# Starts the server, its number file and log in the folder $1, and exports DISPLAY.
start_virtual_display() {
  local numfile=$1/display-number
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$numfile" 2>"$1/xvfb.log" &
  local server=$!
  for _ in $(seq 200); do
    [ -s "$numfile" ] && break
    kill -0 "$server" 2>/dev/null || break
    sleep 0.05
  done
  if [ ! -s "$numfile" ]; then
    echo "FAIL: the virtual display did not start"
    cat "$1/xvfb.log"
    exit 1
  fi
  DISPLAY=:$(tr -d '[:space:]' <"$numfile")
  export DISPLAY
}
