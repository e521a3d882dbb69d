#!/usr/bin/env bash
# The manual page of orvanta-cli against its --help: the same commands (with their fixed
# words, such as "run mirror" or "settings set"), the same options, the same exit statuses,
# and every environment variable and file the help names has an entry of its own.
# Also renders every page given after it, which must go through groff without a warning.
# Usage: man_help_test.sh ORVANTA_CLI ORVANTA_CLI_MANPAGE [OTHER_MANPAGE...]
# Skips (77) without groff.
set -uo pipefail
cli=$1
page=$2
shift 2
command -v groff >/dev/null || { echo "SKIP: groff is not installed (scripts/install-deps.sh)"; exit 77; }
export LC_ALL=C.UTF-8 HOME=/nonexistent XDG_CONFIG_HOME=/nonexistent XDG_STATE_HOME=/nonexistent
failed=0
fail() { echo "FAIL: $*"; failed=1; }

render() { # the page as plain text, wide enough that no heading wraps
  sed 's/@PROJECT_VERSION@/0/' "$1" | groff -k -man -Tutf8 -rLL=200n -P-cbou -ww 2>"$tmp/warnings"
}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

for p in "$page" "$@"; do
  render "$p" >/dev/null
  [ -s "$tmp/warnings" ] && fail "$(basename "$p") renders with warnings: $(cat "$tmp/warnings")"
done
render "$page" >"$tmp/man.txt"

# --- what the help lists ----------------------------------------------------------------------
"$cli" --help >"$tmp/help.txt" || fail "orvanta-cli --help failed"
# The commands are the two-space indented lines of the "Commands:" block of the general help.
awk '/^Commands:/ {on = 1; next} on && /^$/ {exit} on && /^  [a-z]/ {print}' "$tmp/help.txt" \
  >"$tmp/help-commands.txt"
[ -s "$tmp/help-commands.txt" ] || fail "no \"Commands:\" block in orvanta-cli --help"
cp "$tmp/help.txt" "$tmp/all-help.txt"
for c in $(awk '{print $1}' "$tmp/help-commands.txt" | sort -u); do
  [ "$c" = help ] && continue
  "$cli" help "$c" >>"$tmp/all-help.txt" || fail "orvanta-cli help $c failed"
  "$cli" "$c" --help | cmp -s - <("$cli" help "$c") || fail "\"$c --help\" and \"help $c\" differ"
done

# A heading names a command with its fixed words: "run mirror|twins|forgets" gives "run mirror",
# "run twins" and "run forgets"; "settings set SECTION NAME VALUE" gives "settings set". (On
# the page a short heading shares its line with the description, which opens with a capital.)
phrases() {
  awk '{
    if ($2 ~ /^[a-z][a-z|-]*$/) { n = split($2, w, "|"); for (i = 1; i <= n; i++) print $1 " " w[i] }
    else print $1
  }' | sort -u
}
# The lines of one section of the rendered page that start at the tag indent (7 spaces).
section_tags() {
  awk -v s="$1" '/^[A-Z]/ {on = ($0 == s); next} on && /^       [^ ]/ {sub(/^ +/, ""); print}' \
    "$tmp/man.txt"
}
options() { grep -oE '(^|[^A-Za-z0-9_-])--?[a-z][a-z0-9-]*' | sed -E 's/^[^-]*//' | sort -u; }

# In the help a command's words end where two spaces open its description.
sed -E 's/^  //; s/  +.*//' "$tmp/help-commands.txt" | phrases >"$tmp/help-cmds"
section_tags COMMANDS | phrases >"$tmp/man-cmds"
options <"$tmp/all-help.txt" >"$tmp/help-opts"
options <"$tmp/man.txt" >"$tmp/man-opts"
# Exit statuses: the numbers that open the ";"-separated parts of each "Exit status:" paragraph.
awk '/^Exit status:/ {on = 1; sub(/^Exit status:/, "")} on && /^$/ {on = 0} on {printf "%s ", $0}
     END {print ""}' "$tmp/all-help.txt" | tr ';' '\n' | sed -nE 's/^ *([0-9]+) .*/\1/p' |
  sort -u >"$tmp/help-status"
section_tags "EXIT STATUS" | sed -nE 's/^([0-9]+)( .*)?$/\1/p' | sort -u >"$tmp/man-status"
grep -oE '\b(HOME|XDG_[A-Z_]+|ORVANTA_[A-Z_]+)\b' "$tmp/all-help.txt" | sort -u >"$tmp/help-env"
section_tags ENVIRONMENT | awk '{print $1}' | sort -u >"$tmp/man-env"
grep -oE '[A-Za-z0-9_-]+\.(reg|log|txt)\b' "$tmp/all-help.txt" | sort -u >"$tmp/help-files"
section_tags FILES | grep -oE '[^/]+$' | sort -u >"$tmp/man-files"

same() { # same WHAT HELP_LIST MAN_LIST: both directions
  local only
  only=$(comm -23 "$2" "$3" | tr '\n' ' ')
  [ -z "$only" ] || fail "$1 in --help but not in the manual page: $only"
  only=$(comm -13 "$2" "$3" | tr '\n' ' ')
  [ -z "$only" ] || fail "$1 in the manual page but not in --help: $only"
}
covered() { # covered WHAT HELP_LIST MAN_LIST: what the help names has its own entry
  local only
  only=$(comm -23 "$2" "$3" | tr '\n' ' ')
  [ -z "$only" ] || fail "$1 in --help without an entry in the manual page: $only"
}
same commands "$tmp/help-cmds" "$tmp/man-cmds"
same options "$tmp/help-opts" "$tmp/man-opts"
same "exit statuses" "$tmp/help-status" "$tmp/man-status"
covered "environment variables" "$tmp/help-env" "$tmp/man-env"
for f in $(cat "$tmp/help-files"); do
  grep -qF "$f" <(section_tags FILES) || fail "file $f in --help without an entry in FILES"
done

[ "$(wc -l <"$tmp/help-cmds")" -gt 0 ] && [ "$(wc -l <"$tmp/help-opts")" -gt 0 ] ||
  fail "nothing was read from --help"
if [ $failed -eq 0 ]; then
  echo "ok: $(tr '\n' ' ' <"$tmp/help-cmds")"
  echo "ok: options $(tr '\n' ' ' <"$tmp/help-opts"); exit statuses $(tr '\n' ' ' <"$tmp/help-status")"
fi
exit $failed
