/*
 * Shows a one-line badge from the store's record of the region; the text is worked out on
 * construction and again only when refresh() is called.
 */
#include "SeaBadge.h"

#include "services/ReadyForSea.h"

#include "platform/Assets.h"
#include "platform/TextField.h"

SeaBadge::SeaBadge(ManageFile *store, platform::DisplayObject *parent) : DisplayObject(parent), m_store(store) {
  platform::Assets::build(this, QStringLiteral("SeaBadgeBG"));
  setName(QStringLiteral("SeaBadge"));
  m_text = child<platform::TextField>(QStringLiteral("txtBadge"));
  setPos(X, Y);
  // Information only: the chart under it keeps its touches.
  setMouseEnabled(false);
  setMouseChildren(false);
  refresh();
}

QString SeaBadge::text() const { return m_text ? m_text->text() : QString(); }

void SeaBadge::refresh() {
  QString day;
  // A record without a day counts as not ready, so the badge is hidden rather than shown with its
  // sentence cut short.
  const bool ready = ReadyForSea::storedReady(m_store, &day) && !day.isEmpty();
  if (m_text)
    m_text->setText(ready ? u"Ready for sea: data of " + day : QString());
  setVisibleFlag(ready);
}
