#include "DocNumber.h"

#include <QRegularExpression>

#include <cmath>

namespace platform {

namespace {
// Long enough to show what was wrong, short enough for one line.
constexpr qsizetype QUOTED_CHARS = 40;

QString quoted(const QString &text) {
  const QString shown = text.size() > QUOTED_CHARS ? QString(text.left(QUOTED_CHARS) + u"...") : text;
  return u'"' + shown + u'"';
}

// Decimal notation that Qt refuses only because the magnitude is past the
// largest double ("1e400", 400 digits).
bool isHugeDecimal(QStringView text) {
  static const QRegularExpression decimal(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
  return decimal.match(text).hasMatch();
}
} // namespace

DocNumber::DocNumber(Fault fault, double value, QStringView text, const NumberKind &kind) :
    m_fault(fault), m_value(fault == Fault::None ? value : 0), m_text(text.toString()), m_kind(&kind) {}

DocNumber DocNumber::read(QStringView text, const NumberKind &kind) {
  const QStringView t = text.trimmed();
  if (t.isEmpty())
    return {Fault::Empty, 0, text, kind};
  bool ok = false;
  const double v = t.toDouble(&ok);
  if (!ok)
    return {isHugeDecimal(t) ? Fault::OutOfRange : Fault::NotANumber, 0, text, kind};
  // Qt reads "nan" and "inf" as numbers.
  if (!std::isfinite(v))
    return {Fault::NotFinite, 0, text, kind};
  if (v < kind.low || v > kind.high)
    return {Fault::OutOfRange, 0, text, kind};
  return {Fault::None, v, text, kind};
}

std::optional<double> DocNumber::parse(QStringView text, const NumberKind &kind, QString *problem) {
  const DocNumber n = read(text, kind);
  if (n.ok())
    return n.value();
  if (problem)
    *problem = n.problem();
  return std::nullopt;
}

QString DocNumber::problem() const {
  const QString name = QString::fromLatin1(m_kind->name);
  switch (m_fault) {
  case Fault::None: return {};
  case Fault::Empty: return name + u" missing";
  case Fault::NotANumber: return name + u' ' + quoted(m_text) + u" is not a number";
  case Fault::NotFinite: return name + u' ' + quoted(m_text) + u" is not finite";
  case Fault::OutOfRange:
    return name + u' ' + quoted(m_text) + u" is outside " + QString::number(m_kind->low) + u" to " +
           QString::number(m_kind->high);
  }
  return {};
}

} // namespace platform
