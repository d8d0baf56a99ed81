#!/bin/sh
# Installs the S3 stand-in the cluster test runs, pinned by
# package-lock.json, into a folder under the build tree (kept between runs;
# reinstalled when the lock file changes). Install scripts are not run.
set -eu
SRC=$1
DEST=$2
mkdir -p "$DEST"
if [ -x "$DEST/node_modules/.bin/s3rver" ] && cmp -s "$SRC/package-lock.json" "$DEST/package-lock.json"; then
  exit 0
fi
command -v npm >/dev/null 2>&1 || { echo "npm is missing (scripts/setup.sh installs it)" >&2; exit 1; }
cp "$SRC/package.json" "$SRC/package-lock.json" "$DEST/"
cd "$DEST"
npm ci --ignore-scripts --no-audit --no-fund --omit=dev --cache "$DEST/.npm-cache" --loglevel=error
