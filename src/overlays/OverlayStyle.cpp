#include "OverlayStyle.h"

#include "chart/Coordinates.h"
#include "chart/MapArea.h"

#include "shell/DebugWindow.h"
#include "shell/DefaultFormat.h"
#include "shell/LibraryMethod.h"

#include "platform/Assets.h"
#include "platform/Stage.h"

namespace overlays {

QList<QDomElement> itemsToShow(const QDomElement &section, const QString &owner,
                               const std::function<bool(const QDomElement &)> &accept) {
  QList<QDomElement> items;
  int count = 0;
  for (QDomElement item = section.firstChildElement(QStringLiteral("item")); !item.isNull();
       item = item.nextSiblingElement(QStringLiteral("item")))
    if (accept(item) && ++count <= MAX_MARKERS)
      items << item;
  if (count > MAX_MARKERS)
    DebugWindow::write(
        QStringLiteral("\n%1::drawLocation::%2 items, the first %3 shown").arg(owner).arg(count).arg(MAX_MARKERS));
  return items;
}

platform::TextFormat labelFormat() {
  platform::TextFormat f = DefaultFormat::getHeaderTextFormat();
  f.color = 0xFFFFFF;
  f.size = 14;
  f.bold = true;
  return f;
}

platform::BitmapFilter labelGlow() { return platform::BitmapFilter::glow(0x000000, 1, 2, 2, 500); }

platform::TextField *labelField(const QString &text) {
  platform::TextField *field = DefaultFormat::getStandardTextField(text);
  field->setDefaultTextFormat(labelFormat());
  field->setSelectable(false);
  field->setMouseEnabled(false);
  field->setFilters({labelGlow()});
  return field;
}

platform::DisplayObject *iconOrPlaceholder(const QString &icon) {
  if (LibraryMethod::inst && LibraryMethod::inst->contains(icon))
    return LibraryMethod::inst->getUI(icon);
  platform::DisplayObject *placeholder = platform::Assets::create(QStringLiteral("UnknownIcon"));
  placeholder->setName(icon);
  return placeholder;
}

bool placeable(const QDomElement &item, const QString &name, const QString &step) {
  for (const char *attribute : {"latitude", "longitude"}) {
    const QString bound = item.attribute(QString::fromLatin1(attribute));
    QString problem;
    if (!Coordinates::readFields(bound, &problem)) {
      DebugWindow::write(u'\n' + step + u"item \"" + name + u"\" skipped: " + QString::fromLatin1(attribute) + u" \"" +
                         bound + u"\": " + problem);
      return false;
    }
  }
  return true;
}

QPointF chartPoint(const MapArea &map, const QString &latitude, const QString &longitude) {
  const Coordinates c = map.coordinates();
  return {c.xOfLongitude(longitude), c.yOfLatitude(latitude)};
}

QPointF chartScale(const MapArea &map) {
  const platform::DisplayObject *c = map.MainContainerArea();
  return {c->scaleX() > 0 ? c->scaleX() : 1, c->scaleY() > 0 ? c->scaleY() : 1};
}

platform::DisplayObject *screenRoot() {
  if (Global::stage)
    return Global::stage;
  return platform::Stage::instance() ? platform::Stage::instance()->root() : nullptr;
}

} // namespace overlays
