#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need.
# Quick when everything is present: apt-get runs only for what dpkg says is missing.
# Further packages named as arguments are added (make fuzz asks for clang).
set -euo pipefail
packages=(
  g++ cmake ninja-build pkg-config make ccache lld python3 xxd
  libssl-dev libcurl4-openssl-dev zlib1g-dev libexpat1-dev libavahi-client-dev libboost-regex-dev libicu-dev
  libgtest-dev libgmock-dev libbenchmark-dev libsqlite3-dev sqlite3 libxml2-utils
  libxml2-dev nlohmann-json3-dev jq
  liblua5.4-dev lua5.4
  libpng-dev libjpeg62-turbo-dev libgdk-pixbuf-2.0-dev libcairo2-dev libpango1.0-dev libfontconfig-dev libfreetype-dev fonts-dejavu-core fonts-liberation2
  libemf2svg-dev libuemf-dev librsvg2-dev
  libhpdf-dev libcups2-dev cups-daemon cups-client poppler-utils libminizip-dev openssh-client libqrcodegen-dev zbar-tools
  libx11-dev xvfb xauth xclip xdotool imagemagick
  libgtk-3-dev openbox weston icewm
  ledger hledger
  jpegoptim ghostscript
  nlohmann-json3-dev jq openssl
  libspeechd-dev libasound2-dev espeak-ng
  libsystemd-dev dbus-daemon libglib2.0-bin
  unrtf
  librsvg2-bin desktop-file-utils appstream shared-mime-info xdg-utils libfile-mimeinfo-perl man-db adwaita-icon-theme dpkg-dev
  printer-driver-cups-pdf
  libwebkit2gtk-4.1-dev weasyprint
  "$@"
)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
