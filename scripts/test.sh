#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test.
# The tests get a build folder of their own (build-tests/, or $ORVANTA_TEST_BUILD_DIR), apart
# from the one scripts/run.sh builds without tests, and every option they need is set here, so
# the tests built and run are always those of the sources in front of it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
build=${ORVANTA_TEST_BUILD_DIR:-build-tests}
cmake -S . -B "$build" -G Ninja -DORVANTA_TESTS=ON -DORVANTA_WERROR=ON >/dev/null
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure --no-tests=error -j2
