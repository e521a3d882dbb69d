#!/usr/bin/env bash
# Builds the Debian packages of a build folder, validates them, installs them on this machine,
# runs the installed orvanta-cli, and purges them again, checking that nothing of them stays.
# Usage: scripts/package-check.sh [BUILD_DIR]   (default build-tests; as root, or through sudo)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-tests}
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
say() { printf '== %s\n' "$*"; }
die() { printf 'package check: %s\n' "$*" >&2; exit 1; }

for p in orvanta orvanta-cli; do
  if dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'installed'; then
    die "$p is installed on this machine already; this check installs and purges its own"
  fi
done

say "packages"
rm -f "$build"/orvanta*.deb
cmake --build "$build" --target package >"$build/package.log" 2>&1 || {
  cat "$build/package.log"; die "cpack failed"; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
arch=$(dpkg --print-architecture)
cli_deb=$build/orvanta-cli_${version}_${arch}.deb
tray_deb=$build/orvanta_${version}_${arch}.deb
[ -f "$cli_deb" ] || die "no $cli_deb"
debs=("$cli_deb")
[ -f "$tray_deb" ] && debs+=("$tray_deb")
for deb in "${debs[@]}"; do
  echo "$(basename "$deb"): $(dpkg-deb -f "$deb" Depends)"
  dpkg-deb -f "$deb" Recommends | sed 's/^/  recommends: /'
done
# The command line is for machines without a desktop: no Qt, no X.
if dpkg-deb -f "$cli_deb" Depends | grep -Eiq 'qt|libx|libgl'; then
  die "orvanta-cli depends on a desktop library"
fi

say "validation"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for deb in "${debs[@]}"; do dpkg-deb -x "$deb" "$tmp/root"; done
if [ -f "$tray_deb" ]; then
  desktop-file-validate "$tmp/root/usr/share/applications/org.orvanta.Orvanta.desktop"
  appstreamcli validate --no-net "$tmp/root/usr/share/metainfo/org.orvanta.Orvanta.metainfo.xml"
fi
# Errors fail the check; warnings are shown.
lintian --fail-on error --tag-display-limit 0 "${debs[@]}"
echo "lintian: no errors"

say "install"
dpkg-query -W -f='${Package}\n' | sort >"$tmp/before"
# Every path the packages hold, and which of their folders this machine had already.
for deb in "${debs[@]}"; do dpkg-deb --fsys-tarfile "$deb" | tar -t; done |
  sed -e 's|^\./|/|' -e 's|/$||' | grep -v '^/\?$' | sort -u >"$tmp/files"
while IFS= read -r f; do [ -d "$f" ] && echo "$f"; done <"$tmp/files" >"$tmp/dirs-before"
paths=()
for deb in "${debs[@]}"; do paths+=("$(realpath "$deb")"); done
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${paths[@]}" \
  >/dev/null
installed=(orvanta-cli)
[ -f "$tray_deb" ] && installed+=(orvanta)

say "run"
home=$tmp/home
mkdir -p "$home"
run_cli() {
  env -i PATH=/usr/bin:/bin HOME="$home" XDG_CONFIG_HOME="$home/.config" \
    XDG_DATA_HOME="$home/.local/share" XDG_STATE_HOME="$home/.local/state" \
    XDG_RUNTIME_DIR="$home/run" TZ=UTC /usr/bin/orvanta-cli "$@"
}
got=$(run_cli --version)
echo "$got"
[ "$got" = "orvanta-cli $version" ] || die "--version printed \"$got\", not \"orvanta-cli $version\""
run_cli status
# Slim images tell dpkg to leave manual pages out; there the packages' listing stands for them.
man_check=1
grep -qs 'path-exclude.*/usr/share/man' /etc/dpkg/dpkg.cfg.d/* && man_check=0
[ $man_check -eq 0 ] || test -f /usr/share/man/man1/orvanta-cli.1.gz || die "no manual page for orvanta-cli"
grep -qx /usr/share/man/man1/orvanta-cli.1.gz "$tmp/files" || die "no manual page in orvanta-cli"
test -f /usr/share/bash-completion/completions/orvanta-cli || die "no bash completion"
if [ -f "$tray_deb" ]; then
  test -x /usr/bin/orvanta || die "no /usr/bin/orvanta"
  [ $man_check -eq 0 ] || test -f /usr/share/man/man1/orvanta.1.gz || die "no manual page for orvanta"
  grep -qx /usr/share/man/man1/orvanta.1.gz "$tmp/files" || die "no manual page in orvanta"
  test -f /usr/share/icons/hicolor/scalable/apps/orvanta.svg || die "no scalable icon"
  test -f /usr/share/icons/hicolor/48x48/apps/orvanta.png || die "no 48 px icon"
fi

say "purge"
DEBIAN_FRONTEND=noninteractive $sudo apt-get purge -y -qq "${installed[@]}" >/dev/null
dpkg-query -W -f='${Package}\n' | sort >"$tmp/after"
# Whatever the install pulled in goes too, so the machine's package set is what it was.
extra=$(comm -13 "$tmp/before" "$tmp/after" | tr '\n' ' ')
if [ -n "$extra" ]; then
  # shellcheck disable=SC2086
  DEBIAN_FRONTEND=noninteractive $sudo apt-get purge -y -qq $extra >/dev/null
  dpkg-query -W -f='${Package}\n' | sort >"$tmp/after"
fi
cmp -s "$tmp/before" "$tmp/after" || die "the package set differs after the purge"
left=()
while IFS= read -r f; do
  # Folders this machine had before (/usr, /usr/share/man/man1, ...) stay, rightly.
  if [ -d "$f" ]; then
    grep -qxF "$f" "$tmp/dirs-before" || left+=("$f")
  elif [ -e "$f" ] || [ -L "$f" ]; then
    left+=("$f")
  fi
done <"$tmp/files"
for f in /var/lib/dpkg/info/orvanta.* /var/lib/dpkg/info/orvanta-cli.*; do
  [ -e "$f" ] && left+=("$f")
done
[ ${#left[@]} -eq 0 ] || die "left behind: ${left[*]}"
echo "purged; nothing of the packages is left"
