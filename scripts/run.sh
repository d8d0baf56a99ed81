#!/bin/sh
# Builds the app and starts it on the embedded demo service.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
"$ROOT/scripts/setup.sh"
cmake -S "$ROOT" -B "$ROOT/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$ROOT/build" --target fishchart
exec "$ROOT/build/src/app/fishchart" "$@"
