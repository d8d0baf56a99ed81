#include "PointerPosition.h"

#include "platform/Assets.h"
#include "platform/TextField.h"
#include "platform/Tween.h"

PointerPosition::PointerPosition(platform::DisplayObject *parent) : DisplayObject(parent) {
  setName(QStringLiteral("PointerPosition"));
  platform::Assets::build(this, QStringLiteral("PointerPositionBG"));
  m_lat = child<platform::TextField>(QStringLiteral("txtLatitude"));
  m_long = child<platform::TextField>(QStringLiteral("txtLongitude"));
  m_temp = child<platform::TextField>(QStringLiteral("txtTemperature"));
  m_reason = child<platform::TextField>(QStringLiteral("txtReason"));
  m_gps = child<platform::TextField>(QStringLiteral("txtGPSStatus"));
  m_track = child<platform::TextField>(QStringLiteral("txtGroundTrack"));
  if (m_track)
    m_track->setVisibleFlag(false);
  m_back = childByName(QStringLiteral("mcBack"));
  // The readout is repainted with every frame of a pan; a text is laid out
  // and drawn again only when it changes.
  for (platform::TextField *field : {m_lat, m_long, m_temp, m_reason, m_track})
    if (field)
      field->setCacheAsBitmap(true);
  if (m_reason) {
    m_reasonHeight = m_reason->fieldHeight();
    m_reason->setMultiline(true);
    m_reason->setWordWrap(true);
  }
  if (m_gps)
    m_gpsY = m_gps->y();
  if (m_back)
    m_backHeight = m_back->height();
  setPos(-width() - 3, 3);
  setMouseEnabled(false);
  setMouseChildren(false);
}

QString PointerPosition::LatitudeText() const { return m_lat ? m_lat->text() : QString(); }
void PointerPosition::setLatitudeText(const QString &text) {
  if (m_lat)
    m_lat->setText(text);
  if (!text.isEmpty())
    reading();
}
void PointerPosition::setPositionTexts(const QString &latitude, const QString &longitude) {
  setLatitudeText(latitude);
  setLongitudeText(longitude);
}

QString PointerPosition::LongitudeText() const { return m_long ? m_long->text() : QString(); }
void PointerPosition::setLongitudeText(const QString &text) {
  if (m_long)
    m_long->setText(text);
}
QString PointerPosition::TemperatureValue() const { return m_temp ? m_temp->text() : QString(); }
void PointerPosition::setTemperatureValue(const QString &text) {
  if (m_temp)
    m_temp->setText(text);
}

QString PointerPosition::ReasonText() const { return m_reason ? m_reason->text() : QString(); }
void PointerPosition::setReasonText(const QString &text) {
  if (!m_reason)
    return;
  m_reason->setText(text);
  fitReason();
}

void PointerPosition::setGPSStatus(const QString &text) {
  if (!m_gps)
    return;
  m_gps->setText(text);
  m_gps->setVisibleFlag(!text.isEmpty());
}

QString PointerPosition::GroundTrackText() const { return m_track ? m_track->text() : QString(); }
void PointerPosition::setGroundTrack(const QString &text) {
  if (!m_track)
    return;
  m_track->setText(text);
  m_track->setVisibleFlag(!text.isEmpty());
}

void PointerPosition::fitReason() {
  if (m_reasonHeight <= 0)
    return;
  const qreal extra = m_reason->textHeight() > m_reasonHeight + 0.5 ? m_reasonHeight : 0;
  if (m_reason->fieldHeight() == m_reasonHeight + extra)
    return;
  m_reason->setFieldHeight(m_reasonHeight + extra);
  for (platform::TextField *line : {m_gps, m_track})
    if (line)
      line->setY(m_gpsY + extra);
  if (m_back && m_backHeight > 0)
    m_back->setScaleY((m_backHeight + extra) / m_backHeight);
}

void PointerPosition::slide(qreal from, qreal to) {
  m_sliding = true;
  setX(from);
  auto *tween = platform::Tween::animate(this, platform::Tween::X, from, to, SLIDE_MS);
  connect(tween, &platform::Tween::finished, this, [this] { m_sliding = false; });
}

void PointerPosition::reading() {
  if (!m_waiting || m_sliding)
    return;
  m_waiting = false;
  if (!isVisible()) {
    slide(x(), 3);
    emit shownChanged(true);
  }
}

void PointerPosition::showHide(platform::DisplayObject *icon) {
  if (m_sliding)
    return;
  m_waiting = false;
  const qreal out = -width() - 3;
  if (isVisible()) {
    if (icon)
      icon->gotoAndStop(1);
    slide(3, out);
    emit shownChanged(false);
  } else {
    if (icon)
      icon->gotoAndStop(2);
    slide(out, 3);
    emit shownChanged(true);
  }
}
