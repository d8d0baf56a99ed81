#!/bin/sh
# usage: hostile-numbers-store.sh STORE COPY
# Copies a store filled by an online run and writes numbers that are not
# finite or absurd into the documents of region 1: a help item at nan, nan
# before a good one, an SST scale of -1e308 to 1e308, a hot bite at minutes
# nan and a tide reading of 1e308 at 05:59 of the first day, the last of its
# quarter day, where it would be labelled as the quarter's high.
set -eu
rm -rf "$2"
cp -r "$1" "$2"
d="$2/R1"
test -f "$d/mapdata_service.xml" && test -f "$d/tidedata_service.xml"
printf '%s\n' '<?xml version="1.0" encoding="utf-8"?>' \
  '<help><item x="nan" y="nan" name="Bad" text="b"/><item x="40" y="100" name="Zoom" text="Zoom in."/></help>' \
  >"$d/help.xml"
sed -i -E '/name="sstlayer"/ s/ min="[^"]*"/ min="-1e308"/; /name="sstlayer"/ s/ max="[^"]*"/ max="1e308"/' \
  "$d/mapdata_service.xml"
sed -i -E '0,/latitude="N\.([0-9]+)\.[0-9]+/s//latitude="N.\1.nan/' "$d/mapdata_service.xml"
sed -i -E '0,/<time value="[^"]*">06:/s//<time value="1e308">05:59<\/time>&/' "$d/tidedata_service.xml"
# Each change must have landed, or the run would show nothing.
grep -q 'min="-1e308"' "$d/mapdata_service.xml"
grep -q 'latitude="N\.[0-9]*\.nan' "$d/mapdata_service.xml"
grep -q '<time value="1e308">05:59</time>' "$d/tidedata_service.xml"
