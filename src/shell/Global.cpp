/*
 * Maps the run mode onto the platform's input mode, which is where it is stored, and formats
 * coordinate text.
 */
#include "Global.h"

#include "platform/Stage.h"

QString Global::RunMode() { return platform::inputMode() == platform::InputMode::Touch ? MOBILE_MODE : PC_MODE; }

void Global::setRunMode(const QString &mode) {
  platform::setInputMode(mode == PC_MODE ? platform::InputMode::Mouse : platform::InputMode::Touch);
}

QString Global::LeadingZeroPad(const QString &text, int width) {
  return text.size() >= width ? text : QString(width - text.size(), u'0') + text;
}

QString Global::ConvertDMSToDMM(const QString &text) {
  const QStringList parts = text.split(u'.');
  const QString degrees = parts.value(0);
  // Thousandths of a minute as an integer, so 59 seconds rounds to .983 exactly.
  qint64 thousandths = qRound64((parts.value(1).toDouble() + parts.value(2).toDouble() / 60.0) * 1000.0);
  // For "12.34.30", 34 + 30 / 60 minutes give 34500 thousandths, hence "12.34.500"; missing parts
  // count as zero, so "12" gives "12.00.000".
  return degrees + u'.' + LeadingZeroPad(QString::number(thousandths / 1000), 2) + u'.' +
         LeadingZeroPad(QString::number(thousandths % 1000), 3);
}
