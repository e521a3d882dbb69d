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
  echo "Starting the tray program."
  exec "$build/orvanta" "$@"
elif [ -x "$build/orvanta-cli" ]; then
  echo "Starting orvanta-cli daemon (no tray program or no display)."
  exec "$build/orvanta-cli" daemon "$@"
else
  echo "Orvanta has no runnable program yet: the core libraries are built," >&2
  echo "the tray program and orvanta-cli arrive with later work." >&2
  exit 1
fi
