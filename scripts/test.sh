#!/bin/sh
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer,
# warnings as errors, and runs every test. The tests that use the platform's
# secret store get a real one: a private D-Bus session with an unlocked
# keyring in a fresh home folder. JOBS sets the parallelism (default: all cores);
# BUILD_DIR the build folder.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD_DIR:-$ROOT/build-test}
JOBS=${JOBS:-$(nproc)}
"$ROOT/scripts/setup.sh"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DFISHCHART_WERROR=ON -DFISHCHART_SANITIZE=ON >/dev/null
cmake --build "$BUILD" -j "$JOBS"

HOME_DIR=$(mktemp -d)
trap 'rm -rf "$HOME_DIR"' EXIT
mkdir -p "$HOME_DIR/data" "$HOME_DIR/runtime"
chmod 700 "$HOME_DIR/runtime"
export HOME="$HOME_DIR" XDG_DATA_HOME="$HOME_DIR/data" XDG_RUNTIME_DIR="$HOME_DIR/runtime"
unset DISPLAY
exec dbus-run-session -- sh -c '
  echo -n fishchart-tests | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  jobs=$1; shift
  ctest --test-dir "$0" --output-on-failure -j "$jobs" "$@"
' "$BUILD" "$JOBS" "$@"
