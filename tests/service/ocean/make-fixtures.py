#!/usr/bin/env python3
"""Writes the CDL text of the ocean fixtures (run once; the .cdl files are committed).

The fixture sea: temperature (degrees C) rises eastward with a 1.5 degree step across a
north-south front near 117.6 W; chlorophyll rises toward the coast. Values are the formulas below
at each grid node, so tests can compute what a point must read."""
import math

def sst_c(lat, lon):
    front = -117.6 + 0.25 * (lat - 33.0)
    return 16.0 + 2.0 * (lon + 118.0) + 0.5 * (lat - 32.5) + (1.5 if lon > front else 0.0)

def chl(lat, lon):
    return 10 ** (-1.0 + 1.5 * (lon + 118.0) - 0.3 * (lat - 32.5))

def is_land(lat, lon):
    return lon > -117.2

def axis(a, b, step):
    n = int(round((b - a) / step)) + 1
    return [round(a + i * step, 6) for i in range(n)]

def rows(values, per_line=12):
    out = []
    for i in range(0, len(values), per_line):
        out.append("    " + ", ".join(values[i:i + per_line]))
    return ",\n".join(out)

def mur():
    lat, lon = axis(32.5, 33.5, 0.04), axis(-118.0, -117.0, 0.04)
    sst, mask = [], []
    for y in lat:
        for x in lon:
            if is_land(y, x):
                sst.append("-32768"); mask.append("2")
            else:
                sst.append(str(int(round((sst_c(y, x) + 273.15 - 298.15) / 0.001)))); mask.append("1")
    return f"""netcdf mur {{
// Level 4 analysis: packed short kelvin, fill, a surface-type mask; latitude south to north.
dimensions:
  time = 1 ;
  lat = {len(lat)} ;
  lon = {len(lon)} ;
variables:
  double time(time) ;
    time:units = "seconds since 1970-01-01T00:00:00Z" ;
  float lat(lat) ;
    lat:units = "degrees_north" ;
  float lon(lon) ;
    lon:units = "degrees_east" ;
  short analysed_sst(time, lat, lon) ;
    analysed_sst:units = "kelvin" ;
    analysed_sst:scale_factor = 0.001 ;
    analysed_sst:add_offset = 298.15 ;
    analysed_sst:_FillValue = -32768s ;
  byte mask(time, lat, lon) ;
    mask:flag_values = 1b, 2b, 5b, 9b, 13b ;
    mask:flag_meanings = "water land lake ice ice_lake" ;
data:
  time = 1750000000 ;
  lat = {", ".join(str(v) for v in lat)} ;
  lon = {", ".join(str(v) for v in lon)} ;
  analysed_sst =
{rows(sst)} ;
  mask =
{rows(mask)} ;
}}
"""

def l3s():
    lat = list(reversed(axis(32.5, 33.5, 0.05)))
    lon = axis(242.0, 243.0, 0.05)
    sst, q = [], []
    for y in lat:
        for x in lon:
            x180 = x - 360
            cloud = math.hypot(y - 33.2, x180 + 117.7) < 0.12
            if is_land(y, x180):
                sst.append("-32768"); q.append("0")
            elif cloud:
                # a value the sensor flagged: it must not be shown
                sst.append(str(int(round((sst_c(y, x180) - 3.0) / 0.01)))); q.append("2")
            else:
                sst.append(str(int(round(sst_c(y, x180) / 0.01)))); q.append("5")
    return f"""netcdf l3s {{
// Collated Level 3: packed short in degrees C, quality_level; latitude north to south,
// longitude 0..360.
dimensions:
  time = 1 ;
  latitude = {len(lat)} ;
  longitude = {len(lon)} ;
variables:
  double time(time) ;
    time:units = "seconds since 1970-01-01T00:00:00Z" ;
  double latitude(latitude) ;
    latitude:units = "degrees_north" ;
  double longitude(longitude) ;
    longitude:units = "degrees_east" ;
  short sea_surface_temperature(time, latitude, longitude) ;
    sea_surface_temperature:units = "degree_C" ;
    sea_surface_temperature:scale_factor = 0.01 ;
    sea_surface_temperature:add_offset = 0. ;
    sea_surface_temperature:_FillValue = -32768s ;
  byte quality_level(time, latitude, longitude) ;
    quality_level:valid_min = 0b ;
    quality_level:valid_max = 5b ;
data:
  time = 1750000000 ;
  latitude = {", ".join(str(v) for v in lat)} ;
  longitude = {", ".join(str(v) for v in lon)} ;
  sea_surface_temperature =
{rows(sst)} ;
  quality_level =
{rows(q)} ;
}}
"""

def chla():
    lat = list(reversed(axis(32.5, 33.5, 0.05)))
    lon = axis(-118.0, -117.0, 0.05)
    v = []
    for y in lat:
        for x in lon:
            gap = math.hypot(y - 32.8, x + 117.6) < 0.09
            v.append("-32767.f" if is_land(y, x) or gap else f"{chl(y, x):.5g}f")
    return f"""netcdf chl {{
// Level 3 chlorophyll with an altitude dimension; latitude north to south.
dimensions:
  time = 1 ;
  altitude = 1 ;
  latitude = {len(lat)} ;
  longitude = {len(lon)} ;
variables:
  double time(time) ;
    time:units = "seconds since 1970-01-01T00:00:00Z" ;
  double altitude(altitude) ;
    altitude:units = "m" ;
  float latitude(latitude) ;
    latitude:units = "degrees_north" ;
  float longitude(longitude) ;
    longitude:units = "degrees_east" ;
  float chlor_a(time, altitude, latitude, longitude) ;
    chlor_a:units = "mg m^-3" ;
    chlor_a:_FillValue = -32767.f ;
data:
  time = 1750000000 ;
  altitude = 0 ;
  latitude = {", ".join(str(v) for v in lat)} ;
  longitude = {", ".join(str(v) for v in lon)} ;
  chlor_a =
{rows(v)} ;
}}
"""

for name, text in (("mur", mur()), ("l3s", l3s()), ("chl", chla())):
    with open(f"{name}.cdl", "w") as f:
        f.write(text)
