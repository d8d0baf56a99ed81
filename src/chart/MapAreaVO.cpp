#include "MapAreaVO.h"

#include <QTextStream>

MapAreaVO::MapAreaVO(const QDomElement &layer, platform::DisplayObject *parent) : DisplayObject(parent) {
  auto attr = [&layer](const char *name) { return layer.attribute(QString::fromLatin1(name)); };
  Id = attr("id");
  Name = attr("name");
  Title = attr("title");
  Active = attr("active");
  RadiButton = attr("radiobutton");
  Min = attr("min");
  Max = attr("max");
  Selected = attr("selected");
  Type = attr("type");
  GridColor = attr("gridcolor");
  Path = layer.text().trimmed();
  setName(Name);
  if (!layer.isNull()) {
    QTextStream out(&m_elementText);
    layer.save(out, -1);
  }
}
