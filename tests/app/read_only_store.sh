#!/bin/sh
# Runs the app over FOLDER mounted read-only, in a mount namespace of its own, and checks that it
# starts, says once that nothing new is kept, and tries no write. Exits 77 (skipped) where the
# machine lends no mount namespace.
# Usage: read_only_store.sh APP SCENARIO FOLDER STORE
set -u
app=$1 scenario=$2 folder=$3 store=$4
readonly_mount='mount --bind "$1" "$1" && mount -o remount,bind,ro "$1"'
if ! unshare -m sh -c "$readonly_mount" sh "$folder" 2>/dev/null; then
  echo "read_only_store: no mount namespace on this machine"
  exit 77
fi
out=$(unshare -m sh -c "$readonly_mount"' && ! touch "$1/.probe" 2>/dev/null && exec "$2" --headless --scenario "$3" --store "$4"' \
  sh "$folder" "$app" "$scenario" "$store" 2>&1)
rc=$?
printf '%s\n' "$out"
[ "$rc" -eq 0 ] || { echo "read_only_store: the app ended with $rc"; exit 1; }
said=$(printf '%s\n' "$out" | grep -c '^fishchart: the store folder .* cannot be written: what it holds is shown, nothing new is kept$')
console=$(printf '%s\n' "$out" | grep -c 'MF::readOnly::.* cannot be written: what it holds is shown, nothing new is kept')
failed=$(printf '%s\n' "$out" | grep -c 'MF::onFileWriteError_EH::')
[ "$said" -eq 1 ] && [ "$console" -eq 1 ] && [ "$failed" -eq 0 ] ||
  { echo "read_only_store: said $said and $console times, $failed failed writes"; exit 1; }
