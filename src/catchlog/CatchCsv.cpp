/*
 * Writes catches as CSV and reads them back, one row a catch, with a value and a source column for
 * each condition. write guards a text against being run as a formula and then quotes it; reading
 * undoes this in reverse, parse taking off the quotes and read the guard. read finds columns by
 * their heading, so their order is free, and passes each row through catchlog::validate before
 * keeping it. Reading is all or nothing: the first bad row empties the list and gives the reason.
 */
#include "catchlog/CatchCsv.h"

#include "platform/DocNumber.h"

#include <QFile>
#include <QHash>

#include <cmath>

namespace catchcsv {

using catchlog::Catch;
using catchlog::ConditionKind;

namespace {
// read looks these headings up letter for letter, so renaming one makes files written before fail
// or lose that column.
const QString ID = QStringLiteral("id");
const QString LATITUDE = QStringLiteral("latitude (deg)");
const QString LONGITUDE = QStringLiteral("longitude (deg)");
const QString TIME = QStringLiteral("time (UTC)");
const QString SPECIES = QStringLiteral("species");
const QString COUNT = QStringLiteral("count");
const QString KEPT = QStringLiteral("kept");
const QString NOTE = QStringLiteral("note");

// Gives "sst (F)" for a condition with a unit and plain "tideTrend" where the unit is empty.
QString valueColumn(const ConditionKind &k) {
  const QString key = QString::fromLatin1(k.key);
  return *k.unit ? key + u" (" + QString::fromLatin1(k.unit) + u')' : key;
}
QString sourceColumn(const ConditionKind &k) { return QString::fromLatin1(k.key) + u" source"; }

// Text a spreadsheet would run as a formula gets a ' before it.
QString guarded(const QString &text) {
  static const QString risky = QStringLiteral("=+-@\t\r'");
  return !text.isEmpty() && risky.contains(text.front()) ? u'\'' + text : text;
}
// Takes off a ' only before a risky character, so "'abc" typed elsewhere stays. The ' is itself
// risky: "'=x" is written as "''=x" and comes back whole, where it would otherwise lose its own
// quote.
QString unguarded(const QString &text) {
  static const QString risky = QStringLiteral("=+-@\t\r'");
  return text.size() > 1 && text.front() == u'\'' && risky.contains(text.at(1)) ? text.mid(1) : text;
}

QString field(const QString &text) {
  if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r'))
    return text;
  // Quotes inside are doubled, which parse turns back into one: 5" lure, red becomes "5"" lure,
  // red".
  return u'"' + QString(text).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// Rows of fields; false when a quote is left open.
bool parse(const QString &text, QList<QStringList> *rows) {
  QStringList row;
  QString current;
  // any marks a row as begun: blank lines are dropped, while a lone comma or a quoted empty field
  // still makes a row.
  bool quoted = false, any = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (quoted) {
      if (c == u'"' && i + 1 < text.size() && text.at(i + 1) == u'"') {
        current += u'"';
        ++i;
      } else if (c == u'"') {
        quoted = false;
      } else {
        current += c;
      }
    } else if (c == u'"') {
      quoted = true;
      any = true;
    } else if (c == u',') {
      row.append(current);
      current.clear();
      any = true;
    } else if (c == u'\n' || c == u'\r') {
      if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
        ++i;
      if (any || !current.isEmpty()) {
        row.append(current);
        rows->append(row);
        // The one above MAX_ROWS is the header. Stopping here spares splitting an overlong file to
        // its end.
        if (rows->size() > MAX_ROWS + 1)
          return false;
      }
      row.clear();
      current.clear();
      any = false;
    } else {
      current += c;
      any = true;
    }
  }
  if (quoted)
    return false;
  // The last row may end without a line break.
  if (any || !current.isEmpty()) {
    row.append(current);
    rows->append(row);
  }
  return rows->size() <= MAX_ROWS + 1;
}
} // namespace

QStringList header() {
  QStringList out{ID, LATITUDE, LONGITUDE, TIME, SPECIES, COUNT, KEPT, NOTE};
  for (const ConditionKind &k : catchlog::conditionKinds())
    out << valueColumn(k) << sourceColumn(k);
  return out;
}

QByteArray write(const QList<Catch> &catches) {
  QString out = header().join(u',') + QStringLiteral("\r\n");
  for (const Catch &c : catches) {
    QStringList row{field(guarded(c.id)),
                    QString::number(c.latitude, 'f', 7),
                    QString::number(c.longitude, 'f', 7),
                    catchlog::timeText(c.time),
                    field(guarded(c.species)),
                    QString::number(c.count),
                    c.kept ? QStringLiteral("kept") : QStringLiteral("released"),
                    field(guarded(c.note))};
    for (const ConditionKind &k : catchlog::conditionKinds()) {
      const catchlog::Condition &cond = c.condition(k.id);
      // Numbers stay as they are (a sign is no formula); words and sources are guarded.
      row << field(k.words ? guarded(cond.value) : cond.value) << field(guarded(cond.source));
    }
    out += row.join(u',') + QStringLiteral("\r\n");
  }
  return out.toUtf8();
}

bool read(const QByteArray &document, QList<Catch> *catches, QString *error) {
  auto fail = [&](const QString &why) {
    catches->clear();
    if (error)
      *error = why;
    return false;
  };
  catches->clear();
  if (document.size() > MAX_FILE_BYTES)
    return fail(QStringLiteral("The file is too large for a catch log"));
  QList<QStringList> rows;
  if (!parse(QString::fromUtf8(document), &rows))
    return fail(QStringLiteral("The file is no CSV this app reads"));
  if (rows.isEmpty())
    return fail(QStringLiteral("The file has no header row"));
  QHash<QString, int> column;
  // Of two equal headings the later column wins, as insert replaces the earlier entry.
  for (int i = 0; i < rows.first().size(); ++i)
    column.insert(rows.first().at(i).trimmed(), i);
  for (const QString &needed : {LATITUDE, LONGITUDE, TIME, SPECIES})
    if (!column.contains(needed))
      return fail(u"The file has no column \"" + needed + u'"');
  for (int r = 1; r < rows.size(); ++r) {
    const QStringList &row = rows.at(r);
    // A column the file lacks, or a row that ends early, reads as empty text instead of running
    // past the row's end.
    auto at = [&](const QString &name) {
      const int i = column.value(name, -1);
      return i >= 0 && i < row.size() ? row.at(i) : QString();
    };
    // r + 1 counts the header as row 1. Blank lines are not counted and a quoted note may span
    // several lines, so the number can differ from the line a text editor shows.
    const QString why = QStringLiteral("Row %1 is no catch: ").arg(r + 1);
    Catch c;
    const auto lat = platform::DocNumber::parse(at(LATITUDE), platform::numbers::Latitude);
    const auto lon = platform::DocNumber::parse(at(LONGITUDE), platform::numbers::Longitude);
    const auto time = catchlog::parseTime(at(TIME).trimmed());
    if (!lat || !lon || !time)
      return fail(why + QStringLiteral("no valid position or time"));
    c.latitude = *lat;
    c.longitude = *lon;
    c.time = *time;
    c.species = unguarded(at(SPECIES)).trimmed();
    if (column.contains(COUNT)) {
      const auto count = platform::DocNumber::parse(at(COUNT), {"count", 1, catchlog::MAX_COUNT});
      // The range alone would let a fraction through: 2.5 is refused here rather than cut to 2.
      // Without a count column the catch keeps its default of 1.
      if (!count || *count != std::floor(*count))
        return fail(why + QStringLiteral("no valid count"));
      c.count = int(*count);
    }
    const QString kept = at(KEPT).trimmed();
    if (!kept.isEmpty() && kept != u"kept" && kept != u"released")
      return fail(why + QStringLiteral("kept is neither \"kept\" nor \"released\""));
    c.kept = kept == u"kept";
    c.note = unguarded(at(NOTE));
    for (const ConditionKind &k : catchlog::conditionKinds()) {
      const QString value = at(valueColumn(k)).trimmed();
      // Mirrors write: numbers carry no guard, so "-3.5" is taken as it stands.
      c.condition(k.id) = {k.words ? unguarded(value) : value, unguarded(at(sourceColumn(k)))};
    }
    c.id = unguarded(at(ID).trimmed());
    // Needs the position, time and species set above. The same row gets the same id each time it
    // is read.
    if (c.id.isEmpty())
      c.id = catchlog::derivedId(c);
    QString reason;
    if (!catchlog::validate(c, &reason))
      return fail(why + reason);
    catches->append(c);
  }
  if (catches->isEmpty())
    return fail(QStringLiteral("The file holds no catches"));
  return true;
}

bool readFile(const QString &path, QList<Catch> *catches, QString *error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    if (error)
      *error = file.errorString();
    return false;
  }
  if (file.size() > MAX_FILE_BYTES) {
    if (error)
      *error = QStringLiteral("The file is too large for a catch log");
    return false;
  }
  // The read is capped too, so a file that grew after the size check cannot fill the memory. A
  // failure before this line leaves catches as it was, while read clears it first.
  return read(file.read(MAX_FILE_BYTES), catches, error);
}

} // namespace catchcsv
