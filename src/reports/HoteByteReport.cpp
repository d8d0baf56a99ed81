#include "HoteByteReport.h"

#include "chart/MapArea.h"
#include "overlays/HotByteVO.h"

#include "platform/TextField.h"

HoteByteReport::HoteByteReport(QObject *parent) : QObject(parent) {}

void HoteByteReport::initReport() {
  CatArray = {ALL};
  m_rows.clear();
  platform::DisplayObject *area = MapArea::inst ? MapArea::inst->HoteByteArea() : nullptr;
  if (!area)
    return;
  // The container's first child is its own background; records follow.
  int number = 0;
  for (int i = 1; i < area->numChildren(); ++i) {
    auto *record = qobject_cast<HotByteVO *>(area->childAt(i));
    if (!record)
      continue;
    ++number;
    m_rows.append({number, record});
    // The field keeps its left edge and sizes to the number.
    if (record->label())
      record->label()->setText(QString::number(number));
    if (!CatArray.contains(record->Category))
      CatArray << record->Category;
  }
}
