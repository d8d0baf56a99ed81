#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace platform {

// The range a number of one kind must lie in, both ends included.
struct NumberKind {
  const char *name;
  double low;
  double high;
};

// Every number the app reads from a document (a service reply or the stored
// copy of one) goes through here, so that NaN, the infinities and absurd
// magnitudes never reach geometry, labels or arithmetic: a number counts only
// when it is finite and within the range of its kind. A reader skips the item
// a refused number belongs to and writes problem() in its diagnostic line;
// where the documents give a missing value a meaning (the empty text is 0, a
// non-numeric field is 0), the reader applies it on Empty or NotANumber.
class DocNumber {
public:
  enum class Fault { None, Empty, NotANumber, NotFinite, OutOfRange };

  // The text as a decimal number ("12", "-0.5", "1e3"), spaces around it
  // ignored; anything else in it makes it NotANumber.
  static DocNumber read(QStringView text, const NumberKind &kind);
  // The same, with the refusal written to problem when there is one.
  static std::optional<double> parse(QStringView text, const NumberKind &kind, QString *problem = nullptr);

  bool ok() const { return m_fault == Fault::None; }
  Fault fault() const { return m_fault; }
  // The number; 0 unless ok().
  double value() const { return m_value; }
  // Why the text was refused, quoted, for a diagnostic line; empty when ok().
  QString problem() const;

private:
  DocNumber(Fault fault, double value, QStringView text, const NumberKind &kind);

  Fault m_fault;
  double m_value;
  QString m_text;
  const NumberKind *m_kind;
};

// The kinds documents carry and their ranges (docs/architecture.md lists them).
namespace numbers {
// A help button's x or y on the 480 x 320 overlay, in design pixels.
inline constexpr NumberKind ScreenPosition{"screen position", -10000, 10000};
// The map section's width and height, in chart pixels.
inline constexpr NumberKind ChartSize{"chart size", 0, 100000};
// The fields of a bound text ("N.32.30.15").
inline constexpr NumberKind Degrees{"degrees", -180, 180};
inline constexpr NumberKind Minutes{"minutes", 0, 60};
inline constexpr NumberKind Seconds{"seconds", 0, 60};
// A route file's signed decimal degrees.
inline constexpr NumberKind Latitude{"latitude", -90, 90};
inline constexpr NumberKind Longitude{"longitude", -180, 180};
// The ends of a layer's or a date's temperature scale, in F.
inline constexpr NumberKind Temperature{"temperature", -1000, 1000};
// A tide reading: its height in feet, and the two fields of its time of day.
inline constexpr NumberKind TideHeight{"tide height", -100, 100};
inline constexpr NumberKind TideHours{"hours", -24, 48};
inline constexpr NumberKind TideMinutes{"minutes", 0, 60};
// A depth label's font size, in points (a negative size counts as 0).
inline constexpr NumberKind FontSize{"font size", -500, 500};
// The moon's illuminated part.
inline constexpr NumberKind Percent{"percentage", 0, 100};
} // namespace numbers

} // namespace platform
