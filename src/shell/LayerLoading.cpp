/*
 * Draws a progress fill over a layout built by name and writes the label and percentage on it. The
 * bar is measured in place() once it is in a scene, and updateProgress() scales the fill from
 * those sizes, so progress reported earlier draws no fill. Placing also resets the progress to 0
 * and hides the bar until show() is called.
 */
#include "LayerLoading.h"

#include "platform/Assets.h"
#include "platform/Stage.h"
#include "platform/TextField.h"

using platform::DisplayObject;
using platform::TextField;

namespace common {

Loading::Loading(DisplayObject *parent) : DisplayObject(parent) {
  setName(QStringLiteral("LayerLoading"));
  platform::Assets::build(this, QStringLiteral("LayerLoading"));
  m_txt = child<TextField>(QStringLiteral("txt"));
  // The fill lies above the layout's background and below its text.
  m_fill = new DisplayObject;
  m_fill->setName(QStringLiteral("fill"));
  m_fill->setMouseEnabled(false);
  addChildAt(m_fill, 0);
  connect(this, &DisplayObject::addedToStage, this, &Loading::place);
  if (scene())
    place();
}

void Loading::place() {
  m_barWidth = width();
  m_barHeight = height();
  // Leaves 41 units free below the bar.
  setPos(3, platform::Stage::HEIGHT - m_barHeight - 41);
  updateProgress(0);
  hide();
}

void Loading::setLabel(const QString &label) {
  m_label = label;
  if (m_txt)
    m_txt->setText(label);
}

void Loading::updateProgress(int percent) {
  m_fill->graphics().clear();
  // A bar 200 wide at 25 percent gets a fill 50 wide.
  qreal fill = m_barWidth * percent / 100.0;
  if (fill > 0) {
    m_fill->graphics().beginFill(0x7F0000);
    m_fill->graphics().drawRect(0, 0, fill, m_barHeight);
    m_fill->graphics().endFill();
  }
  if (m_txt)
    m_txt->setText(m_label + u' ' + QString::number(percent) + u'%');
}

void Loading::show() {
  if (auto *p = parentObject())
    p->raiseToTop(this);
  DisplayObject::show();
}

void Loading::hide() {
  m_fill->graphics().clear();
  DisplayObject::hide();
}

qreal Loading::fillWidth() const { return m_fill->graphics().isEmpty() ? 0 : m_fill->graphics().bounds().width(); }

} // namespace common
