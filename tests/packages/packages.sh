#!/bin/sh
# Builds the Debian packages and installs them with apt-get, as an operator would. Then: the
# app's version and its desktop entry's command (started on its own demo service, logged in),
# the desktop entry, the AppStream metadata and the units validated, the service and the ingest
# started from their units' command lines (as nobody) on demo data, documents and an image fetched
# from the service. Last, the packages are purged and no file of theirs may be left.
# Installs into this machine, and purges any fishchart package there first (with its data
# directory): runs one at a time on it (a lock beside dpkg's), and skips (77) where it cannot
# install packages.
# Usage: packages.sh ROOT WORK VERSION
set -eu
root=$1 work=$2 version=$3
here=$(cd "$(dirname "$0")" && pwd)
packages="fishchart fishchart-service"

if [ "$(id -u)" -ne 0 ] || ! command -v apt-get >/dev/null; then
  echo "packages: installing packages needs root and apt-get"
  exit 77
fi
fail() { echo "packages: $*"; exit 1; }

# Another build tree of this project may be installing the same packages right now.
exec 9>/run/lock/fishchart-packages.lock
flock -w 1800 9 || fail "another run held the package lock for 30 minutes"

rm -rf "$work/home" "$work/runtime" "$work/store" "$work/data"
mkdir -p "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
service_pid=""
cleanup() {
  [ -z "$service_pid" ] || kill "$service_pid" 2>/dev/null || true
  dpkg --purge $packages >/dev/null 2>&1 || true
}
trap cleanup EXIT

BUILD_DIR="$work/build" sh "$root/scripts/package.sh" >"$work/debs" || fail "the packages were not built"
app_deb=$(grep '/fishchart_[^/]*\.deb$' "$work/debs") || fail "no fishchart package"
service_deb=$(grep '/fishchart-service_[^/]*\.deb$' "$work/debs") || fail "no fishchart-service package"
echo "packages: built $(basename "$app_deb") and $(basename "$service_deb")"

# What existed before, so that the purge can be checked for what it must remove.
dpkg --purge $packages >/dev/null
for deb in "$app_deb" "$service_deb"; do
  dpkg-deb --fsys-tarfile "$deb" | tar -t | sed -e 's#^\./#/#' -e 's#/$##' | grep -v '^/\?$'
done | sort -u >"$work/contents"
while read -r path; do
  [ -e "$path" ] || [ -L "$path" ] || echo "$path"
done <"$work/contents" >"$work/new-paths"
grep -q '^/usr/bin/fishchart$' "$work/new-paths" || fail "/usr/bin/fishchart is there before the install"

DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends -o DPkg::Lock::Timeout=300 \
  "$app_deb" "$service_deb" || fail "apt-get install failed"

for path in /usr/bin/fishchart /usr/bin/fishchart-service /usr/bin/fishchart-ingest /usr/bin/fishchart-demo-data \
    /usr/share/applications/org.fishchart.fishchart.desktop /usr/share/metainfo/org.fishchart.fishchart.metainfo.xml \
    /usr/share/icons/hicolor/scalable/apps/org.fishchart.fishchart.svg \
    /usr/share/icons/hicolor/48x48/apps/org.fishchart.fishchart.png \
    /usr/share/icons/hicolor/256x256/apps/org.fishchart.fishchart.png; do
  [ -s "$path" ] || fail "$path is not installed"
done
units=$(dpkg-query -L fishchart-service | grep '/systemd/system/fishchart-[a-z]*\.\(service\|timer\)$' | sort)
[ "$(echo "$units" | wc -l)" -eq 3 ] || fail "the units are not the three expected: $units"

out=$(env -u DISPLAY -u QT_QPA_PLATFORM /usr/bin/fishchart --version) || fail "fishchart --version failed"
[ "$out" = "fishchart $version" ] || fail "fishchart --version says \"$out\", not \"fishchart $version\""
echo "packages: $out"

desktop=/usr/share/applications/org.fishchart.fishchart.desktop
out=$(desktop-file-validate "$desktop" 2>&1) && [ -z "$out" ] || fail "desktop-file-validate: $out"
out=$(appstreamcli validate --no-net --pedantic /usr/share/metainfo/org.fishchart.fishchart.metainfo.xml 2>&1) ||
  fail "appstreamcli validate: $out"
# Verify prints what it ignores (an unknown key) but still exits 0: any line is a fault.
out=$(systemd-analyze verify $units 2>&1) && [ -z "$out" ] || fail "systemd-analyze verify: $out"

# The desktop entry's command, as a launcher runs it (field codes dropped), found on the PATH.
exec_line=$(sed -n 's/^Exec=//p' "$desktop" | sed 's/ %[fFuUdDnNickvm]//g')
[ "$(PATH=/usr/bin:/bin command -v "${exec_line%% *}")" = /usr/bin/fishchart ] ||
  fail "the desktop entry's command \"$exec_line\" is not the installed app"
(cd "$work" && env HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" PATH=/usr/bin:/bin \
  FISHCHART_DEMO_DATE=2026-12-23 sh -c "$exec_line --headless --scenario \"\$0\" --store \"\$1\"" \
  "$here/desktop-start.scn" "$work/store" >"$work/app.log" 2>&1) ||
  { cat "$work/app.log"; fail "the app did not start from its desktop entry's command"; }
echo "packages: the app started from \"$exec_line\" and logged in to its demo service"

# The service, as its unit starts it, on demo data written by the installed tool; the data
# folder and the address are the test's own, and like the unit's user it is no one in particular.
data="$work/data"
/usr/bin/fishchart-demo-data "$data" --date 2026-12-23 >"$work/demo.log" 2>&1 ||
  { cat "$work/demo.log"; fail "fishchart-demo-data failed"; }
unit=$(echo "$units" | grep '/fishchart-service\.service$')
exec_start=$(sed -n 's/^ExecStart=//p' "$unit")
case "$exec_start" in
  "/usr/bin/fishchart-service --data /var/lib/fishchart --listen "*) ;;
  *) fail "the unit starts \"$exec_start\"" ;;
esac
command=$(echo "$exec_start" | sed -e "s#/var/lib/fishchart#$data#" -e 's#--listen [^ ]*#--listen 127.0.0.1:0#')
chown -R nobody:nogroup "$data"
setpriv --reuid=nobody --regid=nogroup --clear-groups --no-new-privs $command >"$work/service.out" 2>"$work/service.log" &
service_pid=$!
site=""
tries=0
while [ -z "$site" ] && [ "$tries" -lt 300 ] && kill -0 "$service_pid" 2>/dev/null; do
  site=$(head -n 1 "$work/service.out")
  [ -n "$site" ] || { tries=$((tries + 1)); sleep 0.1; }
done
[ -n "$site" ] || { cat "$work/service.log"; fail "the service printed no address"; }
curl -fsS "${site}service/region_service.php" | grep -q '<name>Southern California Bight</name>' ||
  fail "the region list did not come"
curl -fsS "${site}service/login.php" -d user=demo -d pass=tightlines | grep -q '<status>success</status>' ||
  fail "the demo user could not log in"
image=$(curl -fsS "${site}service/mapdata_service.php?regionid=1" | sed -n 's#.*<layer[^>]*>\(http[^<]*\.png\)</layer>.*#\1#p' | head -n 1)
[ -n "$image" ] || fail "the map data named no layer image"
curl -fsS -o "$work/layer.png" "$image" && [ "$(head -c 4 "$work/layer.png" | tail -c 3)" = PNG ] ||
  fail "the layer image $image did not come"
kill -TERM "$service_pid"
rc=0
wait "$service_pid" || rc=$?
service_pid=""
[ "$rc" -eq 0 ] || fail "the service ended with $rc on SIGTERM"
echo "packages: the service served $site from its unit's command line"

# The ingest, as its unit starts it, on the same folder: the demo regions are not its to build.
unit=$(echo "$units" | grep '/fishchart-ingest\.service$')
exec_start=$(sed -n 's/^ExecStart=//p' "$unit")
case "$exec_start" in
  "/usr/bin/fishchart-ingest --data /var/lib/fishchart "*) ;;
  *) fail "the ingest's unit starts \"$exec_start\"" ;;
esac
command=$(echo "$exec_start" | sed -e "s#/var/lib/fishchart#$data#")
rc=0
setpriv --reuid=nobody --regid=nogroup --clear-groups --no-new-privs $command >"$work/ingest.log" 2>&1 || rc=$?
[ "$rc" -eq 1 ] && grep -q "^fishchart-ingest: no region files in $data/regions/ID/region.json$" "$work/ingest.log" ||
  { cat "$work/ingest.log"; fail "the ingest ended with $rc"; }

# The data directory as systemd lays out a StateDirectory= of a DynamicUser= unit: the purge
# removes it with the packages.
private_made=""
[ -d /var/lib/private ] || private_made=yes
mkdir -p /var/lib/private/fishchart
cp "$data/regions.xml" /var/lib/private/fishchart/
[ -e /var/lib/fishchart ] || ln -s private/fishchart /var/lib/fishchart
apt-get purge -y -qq -o DPkg::Lock::Timeout=300 $packages >/dev/null || fail "apt-get purge failed"
for p in $packages; do
  ! dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q 'installed\|config-files' || fail "$p is still known to dpkg"
done
left=$(while read -r path; do
  if [ -e "$path" ] || [ -L "$path" ]; then echo "$path"; fi
done <"$work/new-paths")
left="$left$(find /var/lib/fishchart /var/lib/private/fishchart /etc/systemd/system \
  /var/lib/systemd/deb-systemd-helper-enabled /var/lib/systemd/deb-systemd-helper-masked \
  -name 'fishchart*' 2>/dev/null || true)"
[ -z "$left" ] || fail "left after the purge: $left"
[ -z "$private_made" ] || rmdir /var/lib/private
echo "packages: purged, nothing left"
