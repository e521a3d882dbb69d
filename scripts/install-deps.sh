#!/usr/bin/env bash
# Installs what building and testing Orvanta needs on Debian 12 (as root, or through sudo).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev
  # orvanta-cli: its command line and its JSON
  libcli11-dev nlohmann-json3-dev
  # the run journal (libsqlite3-0 comes into the packages through dpkg-shlibdeps)
  libsqlite3-dev sqlite3
  trash-cli strace util-linux dosfstools
  # the fuzz programs: clang's libFuzzer and sanitizer runtimes
  clang libclang-rt-14-dev
  # the exFAT pair test: an exFAT stick through FUSE on a loop device
  exfat-fuse exfatprogs
  # the FAT pair test where the kernel has no vfat: a FAT image through FUSE
  fusefat
  # the tray program
  qt6-base-dev qt6-svg-dev libgl-dev fonts-noto-cjk
  # its catalogs (lupdate, lrelease) and Qt's own Japanese texts for its standard dialogs
  qt6-l10n-tools qt6-translations-l10n
  # its tests: a virtual display, a tray of each kind, a private session bus, screenshots
  xvfb xauth xdotool x11-utils trayer haskell-status-notifier-item-utils dbus-x11
  imagemagick
  # the manual pages' test; packaging and what validates the packages
  groff-base file dpkg-dev desktop-file-utils appstream lintian
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
