#pragma once

#include "catchlog/Catch.h"

#include <QPointer>

class BreaksLayer;
class Coordinates;
class Temperature;

// The conditions a catch reads off the chart at its position: the sea
// temperature or chlorophyll the readout would show there (the one layer of
// them shown; the others unknown), and the nearest temperature break the
// breaks layer draws: the distance to it, the bearing toward it and its
// strength (the difference across it). What the chart does not show there
// (no layer, a cloud, land, the breaks off or none found) stays unknown, its
// source saying why.
//
// Ownership: the readout and the breaks layer are handed in and watched; one
// gone reads as not shown.
class ChartConditions {
public:
  ChartConditions(Temperature *readout, BreaksLayer *breaks);
  void fill(catchlog::Catch &c, const Coordinates &chart) const;

private:
  QPointer<Temperature> m_readout;
  QPointer<BreaksLayer> m_breaks;
};
