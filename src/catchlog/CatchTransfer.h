#pragma once

#include <QString>

class CatchLog;

// The log to and from files the user picks, by the name's ending: ".gpx" or
// ".csv". Export is the only way a catch leaves the device.
namespace catchtransfer {

// Writes every catch of the log, newest first, atomically.
bool exportFile(const CatchLog &log, const QString &path, QString *error);
// Adds every catch of the file whose id the log does not hold yet: the number
// added (0 for a file imported before), or -1 with the reason when the file
// is refused, and then nothing is added.
int importFile(CatchLog &log, const QString &path, QString *error);

} // namespace catchtransfer
