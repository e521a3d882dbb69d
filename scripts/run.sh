#!/usr/bin/env bash
# Installs what is needed, builds and starts Orvanta. Builds in build/ (or $ORVANTA_BUILD_DIR)
# without the tests; scripts/test.sh builds those in a folder of its own.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
build=${ORVANTA_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DORVANTA_TESTS=OFF >/dev/null
cmake --build "$build"
if [ -x "$build/orvanta" ] && [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "Starting the tray program (a second start opens nothing new; Exit is in its menu)."
  exec "$build/orvanta" "$@"
elif [ -x "$build/orvanta-cli" ]; then
  echo "Starting orvanta-cli daemon (no tray program or no display)."
  exec "$build/orvanta-cli" daemon "$@"
else
  echo "Nothing runnable was built." >&2
  exit 1
fi
