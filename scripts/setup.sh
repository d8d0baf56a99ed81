#!/bin/sh
# Installs what building, running and testing need on a Debian machine.
set -eu

PACKAGES="cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-positioning-dev qt6-websockets-dev libgl-dev
  qtkeychain-qt6-dev libcpp-httplib-dev libsodium-dev libcurl4-openssl-dev libpq-dev
  postgresql nginx wrk
  fonts-dejavu-core fonts-liberation2
  dbus gnome-keyring
  gpsd gpsd-clients
  gpsbabel poppler-utils openssl
  xtide-data libtcd-dev
  libnetcdf-dev libhdf5-dev netcdf-bin gmt-gshhg-low
  chromium
  dpkg-dev appstream desktop-file-utils systemd curl"

missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
# The Signal K test peer and the browser driver of the publishing pages' test
# are npm packages (installed by the test setup under the build folder);
# Node.js from Debian unless one is installed already.
command -v npm >/dev/null 2>&1 || missing="$missing nodejs npm"
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
echo "Installing:$missing"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing
