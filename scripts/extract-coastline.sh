#!/bin/sh
# One-time extraction of the demo regions' land masks from the full-resolution
# shoreline data set (Debian packages gmt and gmt-gshhg-full). The result is
# committed as service/demo/coastline.txt so that neither the build nor the
# generator needs GMT.
#
# Each region block: a header line
#   region ID WEST EAST SOUTH NORTH STEP COLUMNS ROWS
# then ROWS lines, top row first, each a run-length list of cells from west to
# east: sea, land, sea, ... (the first run may be 0). Lakes and ponds count as
# land: only the ocean carries sea-surface values.
set -eu
out=$(realpath -m "${1:-"$(dirname "$0")/../service/demo/coastline.txt"}")
step=0.002
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp" # gmt leaves its history file in the working directory

region() { # id west east south north
  gmt grdlandmask -R"$2"/"$3"/"$4"/"$5" -I$step -r -Df -N0/1/1/1/1 -G"$tmp/m.nc"
  cols=$(gmt grdinfo -C "$tmp/m.nc" | awk '{print $10}')
  rows=$(gmt grdinfo -C "$tmp/m.nc" | awk '{print $11}')
  echo "region $1 $2 $3 $4 $5 $step $cols $rows"
  gmt grd2xyz "$tmp/m.nc" -ZTLa | awk -v cols="$cols" '
    { v = ($1 > 0.5) ? 1 : 0
      if (n == 0) { line = ""; cur = 0; run = 0 }
      if (v == cur) run++
      else { line = line run " "; cur = v; run = 1 }
      n++
      if (n == cols) { print line run; n = 0 } }'
}

{
  echo "# Land masks of the demo regions (1 = land), cell size $step degrees."
  echo "# Derived from the GSHHG full-resolution shorelines (LGPL) by scripts/extract-coastline.sh."
  region 1 -119.40 -116.95 32.45 34.05
  region 2 -76.55 -74.45 34.45 36.05
  region 3 -71.55 -69.45 41.20 42.80
} > "$out"
