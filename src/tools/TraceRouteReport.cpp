#include "TraceRouteReport.h"

#include "RangeAndBearing.h"

#include "chart/MapArea.h"

#include "shell/Tap.h"

#include "platform/Assets.h"
#include "platform/Clock.h"
#include "platform/TextField.h"

#include <QFileDialog>

using platform::DisplayObject;
using platform::TextField;

namespace {
// Along the bottom of the chart window, above the layer loading bar.
constexpr QPointF PANEL_POS{2, 192};
const char *const COLUMN_FIELDS[] = {"txtLatitude1", "txtLongitude1", "txtDistance1",
                                     "txtLatitude2", "txtLongitude2", "txtDistance2"};
} // namespace

TraceRouteReport::TraceRouteReport(MapArea &map, DisplayObject *parent) :
    ChartTool(map, map.TraceRouteArea(), QStringLiteral("RouteCursor"), parent) {
  platform::Assets::build(this, QStringLiteral("RoutePlaningBG"));
  setName(QStringLiteral("RoutePlaning"));
  setPos(PANEL_POS);
  hide();
  DisplayObject *mcStart = childByName(QStringLiteral("mcStart"));
  DisplayObject *btnStart = mcStart ? mcStart->childByName(QStringLiteral("btnStart")) : nullptr;
  for (DisplayObject *b : {btnStart, childByName(QStringLiteral("btnEndRoute")),
                           childByName(QStringLiteral("btnClearRoute")), childByName(QStringLiteral("btnSaveGpx")),
                           childByName(QStringLiteral("btnOpenGpx")), childByName(QStringLiteral("btnBack"))})
    if (b) {
      b->setButtonMode(true);
      b->setMouseChildren(false);
    }
  shell::onTap(btnStart, this, [this] { start(); });
  shell::onTap(childByName(QStringLiteral("btnEndRoute")), this, [this] { end(); });
  shell::onTap(childByName(QStringLiteral("btnClearRoute")), this, [this] { clear(); });
  shell::onTap(childByName(QStringLiteral("btnBack")), this, [this] { deactivate(); });
  shell::onTap(childByName(QStringLiteral("btnSaveGpx")), this, [this] {
    if (chooseFile)
      chooseFile(true, [this](const QString &path) {
        QString error;
        if (!exportGpx(path, &error))
          showError(error);
      });
  });
  shell::onTap(childByName(QStringLiteral("btnOpenGpx")), this, [this] {
    if (chooseFile)
      chooseFile(false, [this](const QString &path) {
        QString error;
        if (!importGpx(path, &error))
          showError(error);
      });
  });
  chooseFile = [this](bool save, std::function<void(const QString &)> chosen) {
    auto *dialog = new QFileDialog(nullptr, save ? QStringLiteral("Save route") : QStringLiteral("Open route"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setNameFilter(QStringLiteral("GPX routes (*.gpx)"));
    dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (save)
      dialog->setDefaultSuffix(QStringLiteral("gpx"));
    QPointer<TraceRouteReport> self(this);
    connect(dialog, &QFileDialog::fileSelected, dialog, [self, chosen](const QString &path) {
      if (self && !path.isEmpty())
        chosen(path);
    });
    dialog->open();
  };
  clear();
}

TraceRouteReport::~TraceRouteReport() { stopListening(); }

void TraceRouteReport::activate() {
  show();
  if (DisplayObject *root = parentObject())
    root->raiseToTop(this);
}

void TraceRouteReport::deactivate() {
  if (!isVisible())
    return;
  // The route stays on the chart for printing; picking stops.
  if (picking() && !m_end)
    clear();
  hide();
}

TextField *TraceRouteReport::field(const QString &name) const { return child<TextField>(name); }

DisplayObject *TraceRouteReport::waypoint(int index) const { return m_icons.value(index); }

void TraceRouteReport::start() {
  if (m_start)
    clear();
  if (DisplayObject *s = childByName(QStringLiteral("mcStart")))
    s->hide();
  for (const char *name : {"btnClearRoute", "btnEndRoute"})
    if (DisplayObject *b = childByName(QString::fromLatin1(name)))
      b->show();
  stopListening();
  startPicking();
}

void TraceRouteReport::canvasPressEvent(const ChartPointer &pointer) {
  m_pointer = pointer.stagePos;
  pickAt(pointer.areaPos);
}

void TraceRouteReport::canvasMoveEvent(const ChartPointer &pointer) {
  m_pointer = pointer.stagePos;
  if (!isVisible())
    clear();
}

void TraceRouteReport::stopListening() {
  stopPicking();
  disconnect(m_frame);
}

// The route area follows the chart proper: its points are chart points.
qreal TraceRouteReport::legTo(const QPointF &areaPos) const {
  if (!m_legStart || !hasPositions())
    return 0;
  const Position a = toPosition(m_legStart->pos()), b = toPosition(areaPos);
  return RangeAndBearing::distanceNm(a.latitude, a.longitude, b.latitude, b.longitude);
}

void TraceRouteReport::newLine(const QPointF &areaPos) {
  DisplayObject *line = platform::Assets::create(QStringLiteral("TraceLine"), area());
  line->setMouseEnabled(false);
  line->setMouseChildren(false);
  line->setPos(areaPos);
  m_lines.append(line);
  // Marks stay above the legs.
  for (DisplayObject *mark : {m_start.data(), m_legStart.data()})
    if (mark)
      area()->raiseToTop(mark);
}

void TraceRouteReport::pickAt(const QPointF &areaPos) {
  DisplayObject *routeArea = area();
  if (!m_start) {
    m_start = platform::Assets::create(QStringLiteral("TraceStart"), routeArea);
    m_start->setMouseEnabled(false);
    m_start->setPos(areaPos);
    m_legStart = m_start;
    newLine(areaPos);
    resizeMarks();
    disconnect(m_frame);
    if (picking())
      m_frame = platform::Clock::instance().onFrame(this, [this] { update(); });
    addRow(1, areaPos, 0);
    return;
  }
  if (m_endFlag) {
    finish(areaPos);
    return;
  }
  const qreal leg = legTo(areaPos);
  DisplayObject *icon = platform::Assets::create(QStringLiteral("AnchorIcon"), routeArea);
  icon->setName(QStringLiteral("AnchorIcon"));
  icon->setMouseEnabled(false);
  icon->setMouseChildren(false);
  if (auto *label = icon->child<TextField>(QStringLiteral("txtLabel")))
    label->setText(LETTERS.split(u':').value(m_count));
  icon->setPos(areaPos);
  // The leg just finished ends at the new waypoint.
  if (!m_lines.isEmpty())
    tracetools::aimLine(m_lines.last(), areaPos);
  m_icons.append(icon);
  m_legStart = icon;
  newLine(areaPos);
  ++m_count;
  addRow(m_count <= 4 ? 1 : 2, areaPos, leg);
  m_total += leg;
  m_leg = 0;
  resizeMarks();
  showTotal(m_total);
  if (m_count == WAYPOINTS)
    m_endFlag = true;
}

void TraceRouteReport::update() {
  if (m_lines.isEmpty() || !m_legStart)
    return;
  const QPointF p = area()->mapFromScene(m_pointer);
  tracetools::aimLine(m_lines.last(), p);
  m_leg = legTo(p);
  showTotal(m_total + m_leg);
}

void TraceRouteReport::showTotal(qreal value) {
  if (TextField *f = field(QStringLiteral("txtDistance")))
    f->setText(tracetools::number(tracetools::truncated2(value)) + QStringLiteral(" nm"));
}

void TraceRouteReport::end() {
  if (!m_start || m_end)
    return;
  m_endFlag = true;
  if (DisplayObject *b = childByName(QStringLiteral("btnEndRoute")))
    b->setMouseEnabled(false), b->setAlpha(0.5);
  finish(std::nullopt);
}

void TraceRouteReport::finish(std::optional<QPointF> areaPos) {
  if (!m_start || m_end)
    return;
  stopListening();
  m_end = platform::Assets::create(QStringLiteral("TraceEnd"), area());
  m_end->setMouseEnabled(false);
  qreal leg = 0;
  if (areaPos) {
    // The last leg runs to the picked point.
    leg = legTo(*areaPos);
    m_end->setPos(*areaPos);
    if (!m_lines.isEmpty())
      tracetools::aimLine(m_lines.last(), *areaPos);
  } else {
    // Without a picked point the route ends where its last point lies: the
    // last waypoint gives up its icon to the end (or the start is the end),
    // and the leg that followed the pointer is dropped.
    m_end->setPos(m_legStart ? m_legStart->pos() : m_start->pos());
    if (!m_icons.isEmpty() && m_legStart == m_icons.last()) {
      m_icons.takeLast()->removeFromParentAndDelete();
    }
    if (!m_lines.isEmpty())
      m_lines.takeLast()->removeFromParentAndDelete();
  }
  resizeMarks();
  addRow(2, m_end->pos(), leg);
  m_total += leg;
  m_leg = 0;
  showTotal(m_total);
  if (DisplayObject *b = childByName(QStringLiteral("btnEndRoute")))
    b->setMouseEnabled(false), b->setAlpha(0.5);
}

void TraceRouteReport::addRow(int column, const QPointF &areaPos, qreal leg) {
  const bool known = hasPositions();
  const Coordinates c = map().coordinates();
  const QString n = QString::number(column);
  const QString texts[] = {known ? c.latitudeString(areaPos.y()) : QString(),
                           known ? c.longitudeString(areaPos.x()) : QString(), tracetools::number(leg)};
  const QString names[] = {QStringLiteral("txtLatitude") + n, QStringLiteral("txtLongitude") + n,
                           QStringLiteral("txtDistance") + n};
  for (int i = 0; i < 3; ++i)
    if (TextField *f = field(names[i]))
      f->setText(f->text() + texts[i] + u'\n');
}

void TraceRouteReport::clear() {
  stopListening();
  for (DisplayObject *mark : {m_start.data(), m_end.data()})
    if (mark)
      mark->removeFromParentAndDelete();
  for (const auto &list : {m_icons, m_lines})
    for (DisplayObject *mark : list)
      if (mark)
        mark->removeFromParentAndDelete();
  m_icons.clear();
  m_lines.clear();
  m_start = m_end = m_legStart = nullptr;
  m_endFlag = false;
  m_count = 0;
  m_leg = m_total = 0;
  // The total goes with the rows: a figure left behind reads as a route.
  for (const char *name : COLUMN_FIELDS)
    if (TextField *f = field(QString::fromLatin1(name)))
      f->setText(QString());
  if (TextField *f = field(QStringLiteral("txtDistance")))
    f->setText(QString());
  if (DisplayObject *b = childByName(QStringLiteral("btnEndRoute"))) {
    b->setMouseEnabled(true);
    b->setAlpha(1);
  }
  if (DisplayObject *s = childByName(QStringLiteral("mcStart")))
    s->show();
  for (const char *name : {"btnClearRoute", "btnEndRoute"})
    if (DisplayObject *b = childByName(QString::fromLatin1(name)))
      b->hide();
}

void TraceRouteReport::resizeMarks() {
  counterScale(m_start);
  counterScale(m_end);
  for (DisplayObject *icon : std::as_const(m_icons))
    counterScale(icon);
  for (DisplayObject *line : std::as_const(m_lines))
    counterScale(line, false);
}

void TraceRouteReport::setTraceReportData(DisplayObject *target) const {
  if (!target)
    return;
  for (const char *name : COLUMN_FIELDS) {
    const QString n = QString::fromLatin1(name);
    auto *to = target->child<TextField>(n);
    if (TextField *from = field(n); from && to)
      to->setText(from->text());
  }
  auto *to = target->child<TextField>(QStringLiteral("txtDistance"));
  if (TextField *from = field(QStringLiteral("txtDistance")); from && to)
    to->setText(from->text());
}

routegpx::Point TraceRouteReport::point(const QString &name, const DisplayObject *mark) const {
  const Position p = toPosition(mark->pos());
  return {name, p.latitude, p.longitude};
}

QList<routegpx::Point> TraceRouteReport::routePoints() const {
  QList<routegpx::Point> out;
  if (!m_start || !hasPositions())
    return out;
  out << point(QStringLiteral("Start"), m_start);
  const QStringList letters = LETTERS.split(u':');
  for (int i = 0; i < m_icons.size(); ++i)
    if (m_icons[i])
      out << point(letters.value(i), m_icons[i]);
  if (m_end)
    out << point(QStringLiteral("End"), m_end);
  return out;
}

bool TraceRouteReport::exportGpx(const QString &path, QString *error) const {
  const QList<routegpx::Point> points = routePoints();
  if (points.isEmpty()) {
    if (error)
      *error = QStringLiteral("There is no route to save");
    return false;
  }
  return routegpx::writeFile(path, points, m_regionName.isEmpty() ? QStringLiteral("Route") : m_regionName, error);
}

bool TraceRouteReport::importGpx(const QString &path, QString *error) {
  QList<routegpx::Point> points;
  if (!routegpx::readFile(path, &points, error))
    return false;
  if (points.size() < 2 || points.size() > WAYPOINTS + 2) {
    if (error)
      *error = QStringLiteral("A route needs a start, an end and at most %1 waypoints").arg(WAYPOINTS);
    return false;
  }
  if (!hasPositions()) {
    if (error)
      *error = QStringLiteral("No chart is shown");
    return false;
  }
  clear();
  if (DisplayObject *s = childByName(QStringLiteral("mcStart")))
    s->hide();
  for (const char *name : {"btnClearRoute", "btnEndRoute"})
    if (DisplayObject *b = childByName(QString::fromLatin1(name)))
      b->show();
  for (int i = 0; i < points.size(); ++i) {
    const QPointF at = toChartPoint({points[i].latitude, points[i].longitude});
    if (i == points.size() - 1)
      finish(at);
    else
      pickAt(at);
  }
  return true;
}

void TraceRouteReport::showError(const QString &text) {
  m_error = text;
  if (TextField *f = field(QStringLiteral("txtDistance")))
    f->setText(text);
}
