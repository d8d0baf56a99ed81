#!/bin/sh
# Builds the Debian packages fishchart (the app) and fishchart-service (the service, the ingest
# and the demo-data tool): a Release build of only the programs they hold, in a folder of its
# own, then CPack. BUILD_DIR sets the folder (default build-package), JOBS the parallelism.
# The packages land in BUILD_DIR/packages; their paths are printed, one a line.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD_DIR:-$ROOT/build-package}
JOBS=${JOBS:-$(nproc)}
"$ROOT/scripts/setup.sh"
# Without the install step's dependency on "all", CPack installs what was built here and
# builds nothing more (the tests and benchmarks are not in the packages).
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
cmake --build "$BUILD" -j "$JOBS" --target fishchart fishchart-service fishchart-ingest fishchart-demo-data \
  fishchart_icons >&2
rm -rf "$BUILD/packages"
(cd "$BUILD" && cpack -G DEB -B "$BUILD/packages" >&2)
ls "$BUILD"/packages/*.deb
