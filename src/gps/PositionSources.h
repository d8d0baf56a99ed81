#pragma once

#include <QString>

class QGeoPositionInfoSource;
class QObject;

// The position source the setting positionSource names (empty: the
// device's own), or none: the device has no location service or the
// setting cannot be used.
QGeoPositionInfoSource *createPositionSource(const QString &setting, QObject *parent);
