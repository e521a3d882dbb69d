#!/usr/bin/env bash
# The catalogs hold every text of the tray program's sources, each one translated: lupdate
# refreshes copies of translations/*.ts from src/ui, and no message may be left unfinished.
# Skips (77) without lupdate.
set -euo pipefail
source_dir=$1
lupdate=$(command -v lupdate || true)
[ -n "$lupdate" ] || lupdate=/usr/lib/qt6/bin/lupdate
[ -x "$lupdate" ] || { echo "SKIP: lupdate is missing (install qt6-l10n-tools)"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for language in en ja; do
  cp "$source_dir/translations/orvanta_$language.ts" "$work/"
  (cd "$source_dir" && "$lupdate" -silent -locations none -source-language ja \
    -target-language "$language" src/ui -ts "$work/orvanta_$language.ts")
  if grep -q 'type="unfinished"' "$work/orvanta_$language.ts"; then
    echo "orvanta_$language.ts lacks translations (run scripts/update-translations.sh):"
    grep -B2 'type="unfinished"' "$work/orvanta_$language.ts" | grep '<source>'
    status=1
  fi
done
exit $status
