#!/usr/bin/env bash
# Renders the tray menu in its main states, the About box, the settings dialogs, the progress
# dialog and the held deletions into docs/screenshots/, and in English into
# docs/screenshots/en/, with a Japanese font from Debian (fonts-noto-cjk), on the offscreen
# platform; the dialogs at scale 1 and 2.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
build=${ORVANTA_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DORVANTA_TESTS=ON >/dev/null
cmake --build "$build" --target ui_tests
fc-list :lang=ja | grep -q . || { echo "no Japanese font installed" >&2; exit 1; }
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$runtime ORVANTA_SCREENSHOT_DIR="$PWD/docs/screenshots" \
  "$build/tests/ui_tests" --gtest_filter='ScreenshotTest.*:*.ScreenshotSettingsDialogs:*.ScreenshotRunDialogs'
QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$runtime ORVANTA_SCREENSHOT_DIR="$PWD/docs/screenshots" \
  QT_SCALE_FACTOR=2 "$build/tests/ui_tests" --gtest_filter='*.ScreenshotSettingsDialogs:*.ScreenshotRunDialogs'
# The same in English, into docs/screenshots/en/.
mkdir -p docs/screenshots/en
QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$runtime ORVANTA_SCREENSHOT_DIR="$PWD/docs/screenshots/en" \
  ORVANTA_TEST_LANGUAGE=en "$build/tests/ui_tests" \
  --gtest_filter='ScreenshotTest.*:*.ScreenshotSettingsDialogs:*.ScreenshotRunDialogs'
QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$runtime ORVANTA_SCREENSHOT_DIR="$PWD/docs/screenshots/en" \
  ORVANTA_TEST_LANGUAGE=en QT_SCALE_FACTOR=2 "$build/tests/ui_tests" \
  --gtest_filter='*.ScreenshotSettingsDialogs:*.ScreenshotRunDialogs'
ls -l docs/screenshots docs/screenshots/en
