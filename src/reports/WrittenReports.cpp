#include "WrittenReports.h"

#include "services/ImageDecode.h"
#include "services/ImageHTMLUrlLoader.h"
#include "widgets/SwipeScrollbar.h"

#include "shell/CssStyle.h"
#include "shell/DebugWindow.h"
#include "shell/Events.h"
#include "shell/Tap.h"

#include "platform/Assets.h"
#include "platform/TextField.h"

using platform::DisplayObject;
using platform::TextField;

namespace {
// The tabs from bottom to top for each chosen tab.
constexpr int STACK_ORDER[WrittenReports::TAB_COUNT][WrittenReports::TAB_COUNT] = {
    {3, 2, 1}, // tab 1 chosen
    {3, 1, 2}, // tab 2 chosen
    {1, 2, 3}, // tab 3 chosen
};
constexpr qreal HOLDER_X = 10;
constexpr qreal HOLDER_Y = 5;
constexpr qreal TEXT_START_Y = 10;
constexpr qreal TEXT_MARGIN = 20;
constexpr qreal TEXT_EXTRA_HEIGHT = 10;
// Below a picture, the gap that ends every text.
constexpr qreal PICTURE_GAP = TEXT_EXTRA_HEIGHT;
} // namespace

WrittenReports::WrittenReports(DisplayObject *parent) : DisplayObject(parent) {
  setName(QStringLiteral("mcWritten"));
  platform::Assets::build(this, QStringLiteral("WrittenReportsBG"));
  for (int i = 0; i < TAB_COUNT; ++i) {
    Tab &t = m_tabs[i];
    t.clip = childByName(QStringLiteral("mcTtl%1").arg(i + 1));
    if (!t.clip) {
      t.clip = new DisplayObject(this);
      t.clip->setName(QStringLiteral("mcTtl%1").arg(i + 1));
    }
    t.look = t.clip->childByName(QStringLiteral("mcLook"));
    t.title = t.clip->child<TextField>(QStringLiteral("lblTxt"));
    if (t.title)
      t.title->setMouseEnabled(false);
    t.area = t.clip->childByName(QStringLiteral("cntnt_cntnr"));
    if (!t.area) {
      t.area = new DisplayObject(t.clip);
      t.area->setName(QStringLiteral("cntnt_cntnr"));
    }
    t.mask = t.area->childByName(QStringLiteral("msk"));
    t.holder = t.area->childByName(QStringLiteral("cntnr"));
    if (!t.holder) {
      t.holder = new DisplayObject(t.area);
      t.holder->setName(QStringLiteral("cntnr"));
    }
    t.clip->setButtonMode(false);
    shell::onTap(t.clip, this, &WrittenReports::onTabTapped_TEH);
  }
  // Until filled: the layout's titles, tab 1 in front.
  selectTab(1);
  m_tabs[0].answersTaps = false;
}

WrittenReports::~WrittenReports() = default;

DisplayObject *WrittenReports::tab(int number) const {
  return number >= 1 && number <= TAB_COUNT ? m_tabs[number - 1].clip : nullptr;
}

DisplayObject *WrittenReports::textHolder(int number) const {
  return number >= 1 && number <= TAB_COUNT ? m_tabs[number - 1].holder : nullptr;
}

bool WrittenReports::isLaidOut(int number) const {
  return number >= 1 && number <= TAB_COUNT && m_tabs[number - 1].laidOut;
}

int WrittenReports::tabLook(int number) const {
  const DisplayObject *look = number >= 1 && number <= TAB_COUNT ? m_tabs[number - 1].look : nullptr;
  return look ? look->currentFrame() : 0;
}

QList<int> WrittenReports::stackOrder() const {
  QList<std::pair<int, int>> byIndex;
  for (int i = 0; i < TAB_COUNT; ++i)
    byIndex.append({childIndex(m_tabs[i].clip), i + 1});
  std::sort(byIndex.begin(), byIndex.end());
  QList<int> out;
  for (auto &[index, number] : byIndex)
    out << number;
  return out;
}

void WrittenReports::clearTab(Tab &t) {
  for (ImageHTMLUrlLoader *loader : t.images)
    delete loader;
  t.images.clear();
  if (t.scroller)
    t.scroller->removeFromParentAndDelete();
  while (t.holder->numChildren() > 0)
    t.holder->childAt(0)->removeFromParentAndDelete();
  t.holder->setY(HOLDER_Y);
  t.content.clear();
  t.totalImages = t.loadedImages = 0;
  t.laidOut = false;
  t.hasItem = false;
  t.answersTaps = false;
}

void WrittenReports::setContent(const std::optional<QDomDocument> &document) {
  QDomElement root = document ? document->documentElement() : QDomElement();
  m_pictureBudget = std::make_shared<imagedecode::Budget>(PICTURE_BUDGET);
  int i = 0;
  for (QDomElement item = root.firstChildElement(QStringLiteral("item")); !item.isNull() && i < TAB_COUNT;
       item = item.nextSiblingElement(QStringLiteral("item")), ++i) {
    Tab &t = m_tabs[i];
    clearTab(t);
    if (t.title)
      t.title->setText(item.firstChildElement(QStringLiteral("title")).text());
    t.content = item.firstChildElement(QStringLiteral("content")).text();
    t.hasItem = true;
    t.answersTaps = true;
    if (t.mask) {
      t.scroller = new SwipeScrollbar(t.mask, t.holder);
      t.area->addChild(t.scroller);
    }
    QList<QString> addresses;
    QDomElement images = item.firstChildElement(QStringLiteral("images"));
    for (QDomElement image = images.firstChildElement(QStringLiteral("image")); !image.isNull();
         image = image.nextSiblingElement(QStringLiteral("image")))
      addresses << image.text().trimmed();
    if (addresses.size() > MAX_PICTURES) {
      DebugWindow::write(QStringLiteral("\nWrittenReports::setContent::%1 pictures, the first %2 shown")
                             .arg(addresses.size())
                             .arg(MAX_PICTURES));
      addresses.resize(MAX_PICTURES);
    }
    t.totalImages = int(addresses.size());
    t.loadedImages = 0;
    for (const QString &address : addresses) {
      auto *loader = new ImageHTMLUrlLoader(address, t.clip, this);
      const int shownWidth = std::max(1, int(t.clip->width() - TEXT_MARGIN));
      loader->setDecodeLimits(QSize(shownWidth * PICTURE_SCALE, imagedecode::MAX_SIDE), m_pictureBudget);
      Events::listen(loader, UIEvent::IMAGE_LOADED, this, [this, i](const UIEvent &) { onImageLoaded_EH(i); });
      t.images << loader;
    }
    if (t.totalImages == 0)
      layOut(t);
  }
  selectTab(1);
}

void WrittenReports::onImageLoaded_EH(int index) {
  Tab &t = m_tabs[index];
  ++t.loadedImages;
  if (t.loadedImages == t.totalImages && !t.laidOut)
    layOut(t);
}

QStringList WrittenReports::splitAtMarkers(const QString &content) {
  // Split at the first MAX_PICTURES markers only: each later one would cost
  // a text field of its own and can never have a picture.
  QStringList parts;
  qsizetype from = 0;
  while (parts.size() < MAX_PICTURES) {
    const qsizetype at = content.indexOf(IMAGE_MARKER, from);
    if (at < 0)
      break;
    parts << content.mid(from, at - from);
    from = at + IMAGE_MARKER.size();
  }
  QString rest = content.mid(from);
  const qsizetype extra = rest.count(IMAGE_MARKER);
  if (extra > 0) {
    DebugWindow::write(QStringLiteral("\nWrittenReports::layOut::%1 markers, the first %2 kept")
                           .arg(parts.size() + extra)
                           .arg(MAX_PICTURES));
    rest.remove(IMAGE_MARKER);
  }
  parts << rest;
  return parts;
}

void WrittenReports::layOut(Tab &t) {
  QStringList parts = splitAtMarkers(t.content);
  qreal w = t.clip->width();
  t.area->setX(-t.clip->x());
  t.holder->setPos(HOLDER_X, HOLDER_Y);
  QString css;
  if (CssStyle::inst && CssStyle::inst->sheet())
    css = CssStyle::inst->sheet()->css();
  qreal y = TEXT_START_Y;
  for (int k = 0; k < parts.size(); ++k) {
    auto *field = new TextField(t.holder);
    field->setName(QStringLiteral("reportText"));
    platform::TextFormat f;
    f.font = QStringLiteral("Arial");
    f.size = 11;
    f.align = platform::TextFormat::Justify;
    field->setDefaultTextFormat(f);
    field->setMultiline(true);
    field->setWordWrap(true);
    field->setSelectable(false);
    if (!css.isEmpty())
      field->setStyleSheet(css);
    field->setFieldSize(w - TEXT_MARGIN, 100);
    field->setHtmlText(parts[k]);
    field->setFieldSize(w - TEXT_MARGIN, field->textHeight() + TEXT_EXTRA_HEIGHT);
    field->setPos(0, y);
    y += field->fieldHeight();
    if (k + 1 == parts.size())
      break;
    // The k-th picture; a marker beyond the item's pictures, or a failed one, has none.
    platform::Bitmap *picture = k < t.images.size() ? t.images[k]->ImageLoader() : nullptr;
    if (!picture)
      continue;
    picture->setName(QStringLiteral("reportPicture"));
    t.holder->addChild(picture);
    qreal natural = picture->image().deviceIndependentSize().width();
    if (natural > w - TEXT_MARGIN && natural > 0)
      picture->setScaleXY((w - TEXT_MARGIN) / natural);
    picture->setPos(0, y);
    y += picture->height() + PICTURE_GAP;
  }
  t.laidOut = true;
  emit tabLaidOut(int(&t - m_tabs) + 1);
}

void WrittenReports::selectTab(int number) {
  if (number < 1 || number > TAB_COUNT)
    return;
  // The former tab answers taps again, unless it never had a report.
  if (m_selected >= 1 && m_selected != number && m_tabs[m_selected - 1].hasItem)
    m_tabs[m_selected - 1].answersTaps = true;
  for (int n : STACK_ORDER[number - 1]) {
    Tab &t = m_tabs[n - 1];
    raiseToTop(t.clip);
    if (t.look)
      t.look->gotoAndStop(n == number ? 2 : 1);
  }
  m_tabs[number - 1].answersTaps = false;
  m_selected = number;
}

void WrittenReports::onTabTapped_TEH(const platform::PointerEvent &event) {
  for (int i = 0; i < TAB_COUNT; ++i)
    if (event.currentTarget == m_tabs[i].clip && m_tabs[i].answersTaps)
      selectTab(i + 1);
}
