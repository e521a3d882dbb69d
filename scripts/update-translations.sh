#!/usr/bin/env bash
# Refreshes translations/orvanta_{en,ja}.ts from the tray program's sources (src/ui: .cpp, .h
# and .ui), keeping every translation made so far; a text that is gone stays in the file as
# vanished. A new text comes in unfinished in orvanta_en.ts (the translation test names it),
# and orvanta_ja.ts takes it as it is (Japanese is the source language) unless it is English.
# Needs lupdate (qt6-l10n-tools).
set -euo pipefail
cd "$(dirname "$0")/.."
lupdate=$(command -v lupdate || true)
[ -n "$lupdate" ] || lupdate=/usr/lib/qt6/bin/lupdate
[ -x "$lupdate" ] || { echo "lupdate not found: install qt6-l10n-tools" >&2; exit 1; }
for language in en ja; do
  "$lupdate" -silent -locations none -source-language ja -target-language "$language" \
    src/ui -ts "translations/orvanta_$language.ts"
done
python3 scripts/translations-source-catalog.py translations/orvanta_ja.ts
