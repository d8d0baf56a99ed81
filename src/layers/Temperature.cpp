/*
 * Turns a point on the chart into a temperature or chlorophyll reading by matching a pixel's
 * colour against a palette. bitmapDataForSelected() keeps a layer's picture and the transform to
 * its pixels; findTemprature() then has readingAt() sample it, find the colour's palette position
 * and scale that to a value, and writes the result to the readout and the legend marks. Where no
 * colour matches, a reason is worked out from the pixel and the base map. attach() must come
 * before anything that touches the legend, readout or map.
 */
#include "Temperature.h"

#include "TemperaturePalette.h"
#include "TopHeader.h"

#include "chart/MapArea.h"
#include "chart/MapAreaVO.h"
#include "chart/PointerPosition.h"

#include "shell/DebugWindow.h"

#include "platform/DocNumber.h"

#include <cmath>

using platform::DisplayObject;
using platform::DocNumber;

namespace {
constexpr int OPAQUE_ENOUGH = 128;
// A pixel this light in every channel reads as a cloud.
constexpr int CLOUD_LIGHTNESS = 0xF0;

// Bitmaps whose image is still null are passed over, so a record counts as having a picture only
// once there are pixels.
platform::Bitmap *pictureOf(const DisplayObject *record) {
  for (DisplayObject *c : record->children())
    if (auto *b = qobject_cast<platform::Bitmap *>(c); b && !b->image().isNull())
      return b;
  return nullptr;
}

// The map from chart coordinates (the record's parent, MainArea) to the
// picture's pixels.
QTransform chartToPicture(const DisplayObject *record, const platform::Bitmap *picture) {
  const DisplayObject *chart = record->parentObject() ? record->parentObject() : record;
  return picture->itemTransform(chart).inverted();
}

// Blends over a white sheet, with 127 added to round to nearest: black at alpha 128 gives 127 in
// each channel, and an opaque pixel keeps its colour. The top byte stays 0.
quint32 onWhite(QRgb pixel) {
  const int a = qAlpha(pixel);
  auto mix = [a](int c) { return (c * a + 255 * (255 - a) + 127) / 255; };
  return quint32(mix(qRed(pixel)) << 16 | mix(qGreen(pixel)) << 8 | mix(qBlue(pixel)));
}

} // namespace

std::optional<Temperature::Range> Temperature::range(const QString &min, const QString &max, QString *problem) {
  Range r;
  for (const auto &[name, text, end] : {std::tuple{"min", &min, &r.first}, std::tuple{"max", &max, &r.last}}) {
    const DocNumber n = DocNumber::read(*text, platform::numbers::Temperature);
    // The empty text counts as the number 0.
    if (!n.ok() && n.fault() != DocNumber::Fault::Empty) {
      if (problem)
        *problem = QString::fromLatin1(name) + u": " + n.problem();
      return std::nullopt;
    }
    *end = n.value();
  }
  return r;
}

Temperature::Temperature(QObject *parent) : QObject(parent) { setObjectName(QStringLiteral("Temperature")); }

void Temperature::attach(MapArea &map, TopHeader &header, PointerPosition &readout) {
  m_map = &map;
  m_header = &header;
  m_readout = &readout;
}

// Use before attach() ends the process with this message instead of following a null pointer;
// header() and readout() do the same.
MapArea &Temperature::map() const {
  if (!m_map)
    qFatal("Temperature::map:: no chart screen attached");
  return *m_map;
}

TopHeader &Temperature::header() const {
  if (!m_header)
    qFatal("Temperature::header:: no chart screen attached");
  return *m_header;
}

PointerPosition &Temperature::readout() const {
  if (!m_readout)
    qFatal("Temperature::readout:: no chart screen attached");
  return *m_readout;
}

void Temperature::init() {
  // The table is made once per process; later calls find it ready.
  TemperaturePalette::instance();
  m_ready = true;
}

// Both bounds are read before either is stored, so a refused text leaves the earlier range and
// legend as they were.
void Temperature::setSSTTempLine(const QString &min, const QString &max) {
  QString problem;
  const std::optional<Range> r = range(min, max, &problem);
  if (!r) {
    DebugWindow::write(u"\nTemperature::setSSTTempLine::range refused: " + problem);
    return;
  }
  m_sst[0] = r->first;
  m_sst[1] = r->last;
  header().setSSTLegendData(m_sst[0], m_sst[1]);
}

void Temperature::setCFSSTTempLine(const QString &min, const QString &max) {
  QString problem;
  const std::optional<Range> r = range(min, max, &problem);
  if (!r) {
    DebugWindow::write(u"\nTemperature::setCFSSTTempLine::range refused: " + problem);
    return;
  }
  m_cfsst[0] = r->first;
  m_cfsst[1] = r->last;
  header().setCFSSTLegendData(m_cfsst[0], m_cfsst[1]);
}

void Temperature::setImageDate(const QString &layerName, const QString &label) { m_dates.insert(layerName, label); }

// The old sample is cleared first, so a null or zero-sized record leaves nothing to read. The
// transform is fixed here: a picture moved or replaced later needs another call, for which
// pictureChanged() is there.
void Temperature::bitmapDataForSelected(MapAreaVO *record) {
  m_hasSample = false;
  m_image = QImage();
  m_sampledName.clear();
  m_record = nullptr;
  if (!record || record->width() <= 0 || record->height() <= 0)
    return;
  m_hasSample = true;
  m_sampledName = record->Name;
  m_record = record;
  // A record without a picture samples as a white sheet.
  if (platform::Bitmap *picture = pictureOf(record)) {
    m_image = picture->image();
    m_chartToImage = chartToPicture(record, picture);
  }
}

// Goes by name, not pointer, so another record of the same layer is taken up; with no record
// sampled yet, the given one is used.
void Temperature::pictureChanged(MapAreaVO *record) {
  if (record && (!m_record || record->Name == m_sampledName))
    bitmapDataForSelected(record);
}

void Temperature::notice(const QString &text) {
  m_reason = text;
  readout().setReasonText(text);
}

bool Temperature::sampledLayerShown() const {
  static const QStringList READ = {QStringLiteral("sstlayer"), QStringLiteral("cfsstimage"),
                                   QStringLiteral("chllayer")};
  return m_record && m_record->visibleFlag() && READ.contains(m_sampledName);
}

quint32 Temperature::sampleAt(qreal x, qreal y, bool *transparent) const {
  // Set ahead of the early returns, so a missing image and a point off the picture both report
  // transparent white.
  if (transparent)
    *transparent = true;
  if (m_image.isNull())
    return 0xFFFFFF;
  // (x, y) are cut to whole numbers first.
  const QPointF p = m_chartToImage.map(QPointF(std::trunc(x), std::trunc(y)));
  // floor() and not a plain cast: -0.4 must become -1 and fall outside the picture, where a cast
  // would give column 0.
  const int px = int(std::floor(p.x())), py = int(std::floor(p.y()));
  if (!m_image.valid(px, py))
    return 0xFFFFFF;
  const QRgb pixel = m_image.pixel(px, py);
  if (transparent)
    *transparent = qAlpha(pixel) < OPAQUE_ENOUGH;
  return onWhite(pixel);
}

int Temperature::IsTemperatureAvailable(quint32 colour, int tolerance) const {
  if (tolerance <= 0)
    return TemperaturePalette::instance().position(colour);
  return TemperaturePalette::scan(colour, tolerance);
}

Temperature::Argb Temperature::GetColorInRGBFormat(quint32 colour) {
  return {int(colour >> 24 & 0xFF), int(colour >> 16 & 0xFF), int(colour >> 8 & 0xFF), int(colour & 0xFF)};
}

QString Temperature::scaleText(int i, double first, double last) {
  // The divisor is the palette's size: the last position stays below last.
  return QString::number(first + (last - first) * i / TemperaturePalette::SIZE, 'f', 2) + u" F";
}

// Decides from the first layer that is not a radio one and has a picture; a point off that picture
// is not land. Red at least as strong as blue means land: (200, 180, 140) is land, (120, 170, 220)
// is water.
bool Temperature::landAt(qreal x, qreal y) const {
  // The base map: the lowest layer with a picture that is not a satellite layer.
  for (MapAreaVO *record : map().LayerArray()) {
    if (record->Type == u"radio")
      continue;
    platform::Bitmap *picture = pictureOf(record);
    if (!picture)
      continue;
    const QPointF p = chartToPicture(record, picture).map(QPointF(std::trunc(x), std::trunc(y)));
    const QImage &image = picture->image();
    const int px = int(std::floor(p.x())), py = int(std::floor(p.y()));
    if (!image.valid(px, py))
      return false;
    // Water is drawn in blues; land in warm or neutral tones.
    const QRgb c = image.pixel(px, py);
    return qAlpha(c) >= OPAQUE_ENOUGH && qRed(c) >= qBlue(c);
  }
  return false;
}

// A see-through pixel is put down to land if the base map shows land there, otherwise to cloud. An
// opaque one is cloud when all three channels reach 240: (240, 245, 250) is cloud, (239, 255, 255)
// has no data.
QString Temperature::reasonForNoValue(qreal x, qreal y, quint32 colour, bool transparent) const {
  if (transparent)
    return landAt(x, y) ? LAND : CLOUD;
  const Argb c = GetColorInRGBFormat(colour);
  if (c.r >= CLOUD_LIGHTNESS && c.g >= CLOUD_LIGHTNESS && c.b >= CLOUD_LIGHTNESS)
    return CLOUD;
  return NO_DATA;
}

void Temperature::show(const QString &value, const QString &reason) {
  // A finger held still asks again every frame: unchanged texts are not set.
  PointerPosition &shown = readout();
  // The readout's own value is compared too, so a text changed there by other means is written
  // again.
  if (value == m_value && reason == m_reason && shown.TemperatureValue() == value)
    return;
  m_value = value;
  m_reason = reason;
  shown.setTemperatureValue(value);
  shown.setReasonText(reason);
}

// With labels at 100 for 1.0 and 120 for 3.0, position 105 gives 1.5. Past the last label the
// answer is 100; before the first, or with fewer than two labels, there is none.
std::optional<double> Temperature::chlAt(int i) const {
  // The chlorophyll scale: linear between the two labels around the position.
  const QList<TopHeader::ScaleLabel> labels = header().chlScale();
  for (qsizetype n = 1; n < labels.size(); ++n) {
    const TopHeader::ScaleLabel &a = labels[n - 1], &b = labels[n];
    if (a.x <= i && i <= b.x)
      return a.value + (i - a.x) * (b.value - a.value) / (b.x - a.x);
    if (n == labels.size() - 1 && b.x < i)
      return 100;
  }
  return std::nullopt;
}

Temperature::Reading Temperature::readingAt(qreal x, qreal y) const {
  Reading r;
  if (!m_hasSample)
    return r;
  if (!sampledLayerShown()) {
    r.reason = NO_LAYER;
    return r;
  }
  bool transparent = false;
  const quint32 colour = sampleAt(x, y, &transparent);
  const int i = IsTemperatureAvailable(colour, 0);
  const QString remark = m_remark ? m_remark(x, y) : QString();
  // A remark for this very point goes before the date of the whole layer.
  const QString date = remark.isEmpty() ? m_dates.value(m_sampledName) : remark;
  const TopHeader &legend = header();
  // SST wins when both legends are visible; chlorophyll is what remains when neither is.
  const bool sst = legend.checkSSTLayerVisible();
  const bool cfsst = !sst && legend.checkCFSSTLayerVisible();
  r.scale = sst ? Reading::Scale::Sst : cfsst ? Reading::Scale::Cfsst : Reading::Scale::Chl;
  r.position = std::max(i, 0);
  // Position 0 counts as no match along with the negatives; both leave as position 0 with a reason
  // in place of a value.
  if (i <= 0) {
    r.reason = reasonForNoValue(x, y, colour, transparent);
    return r;
  }
  r.reason = date;
  if (sst || cfsst) {
    const double *range = sst ? m_sst : m_cfsst;
    r.value = range[0] + (range[1] - range[0]) * i / TemperaturePalette::SIZE;
  } else {
    r.value = chlAt(i);
  }
  return r;
}

// Without a sample the readout and legend are left untouched, while a hidden layer clears the
// value and parks all three marks.
void Temperature::findTemprature(qreal x, qreal y) {
  if (!m_hasSample)
    return;
  if (!m_ready)
    init();
  TopHeader &legend = header();
  const Reading r = readingAt(x, y);
  if (r.scale == Reading::Scale::None) {
    // The picture is hidden (or gone, or not one with a scale): the
    // position only, and no legend mark.
    legend.setSSTIndicator(PARKED_MARK);
    legend.setCFSSTIndicator(PARKED_MARK);
    legend.setCHLIndicator(PARKED_MARK);
    show(QString(), NO_LAYER);
    return;
  }
  const int i = r.position;
  if (r.scale != Reading::Scale::Chl) {
    const bool sst = r.scale == Reading::Scale::Sst;
    const double *range = sst ? m_sst : m_cfsst;
    const qreal mark = i > 0 ? qreal(i) : PARKED_MARK;
    sst ? legend.setSSTIndicator(mark) : legend.setCFSSTIndicator(mark);
    if (i > 0)
      show(scaleText(i, range[0], range[1]), r.reason);
    else
      show(NO_VALUE, r.reason);
    return;
  }
  if (i <= 0) {
    legend.setCHLIndicator(PARKED_MARK);
    show(NO_VALUE, r.reason);
    return;
  }
  legend.setCHLIndicator(i);
  // Left of the first label no pair matches: the last value stands.
  if (r.value)
    m_chl = *r.value;
  show(QString::number(m_chl, 'f', 4) + u" mg/m\u00B3", r.reason);
}
