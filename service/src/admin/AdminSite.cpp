#include "AdminSite.h"

#include "../LoginLimiter.h"
#include "AdminAssets.h"
#include "DocumentEdit.h"
#include "HotBites.h"
#include "Html.h"
#include "Pictures.h"
#include "Reports.h"
#include "ReportsPage.h"
#include "fishchart/service/UserStore.h"
#include "fishchart/service/Users.h"

#include <httplib.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>
#include <QXmlStreamReader>

#include <cmath>
#include <ctime>
#include <fstream>
#include <mutex>

namespace fs = std::filesystem;

namespace fishchart::service::admin {

namespace {

constexpr const char *HtmlType = "text/html; charset=utf-8";
constexpr const char *CookieName = "fcadmin";
// The sign-in form's own token: a form posted from elsewhere cannot sign anyone in.
constexpr const char *SignInCookieName = "fcadmin_signin";
constexpr const char *ReportSavePath = "/admin/report/save";
constexpr int MaxNameChars = 60;
constexpr int MaxNoteChars = 2000;

QString fromStd(const std::string &s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
std::string toStd(const QString &s) { return s.toUtf8().toStdString(); }

std::string utcNow() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

// A value as an audit line may hold it: quoted, no line breaks or control characters.
std::string auditValue(const QString &v) {
  std::string out = "\"";
  for (const QChar c : v.left(80)) {
    if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == u'"' || c == u'\\')
      out += '?';
    else
      out += toStd(QString(c));
  }
  return out + '"';
}

std::string cookieValue(const httplib::Request &req, const std::string &name) {
  const std::string header = req.get_header_value("Cookie");
  std::size_t pos = 0;
  while (pos < header.size()) {
    auto end = header.find(';', pos);
    if (end == std::string::npos)
      end = header.size();
    std::string part = header.substr(pos, end - pos);
    const auto first = part.find_first_not_of(' ');
    part = first == std::string::npos ? std::string() : part.substr(first);
    if (part.compare(0, name.size() + 1, name + "=") == 0)
      return part.substr(name.size() + 1);
    pos = end + 1;
  }
  return {};
}

QString param(const httplib::Request &req, const char *name) {
  return req.get_param_value_count(name) == 1 ? fromStd(req.get_param_value(name)) : QString();
}

struct Region {
  int id = 0;
  QString name;
};

std::vector<Region> readRegions(const fs::path &dataDir) {
  std::vector<Region> out;
  QFile f(QString::fromStdString((dataDir / "regions.xml").string()));
  if (!f.open(QIODevice::ReadOnly))
    return out;
  QXmlStreamReader r(&f);
  Region cur;
  while (!r.atEnd()) {
    r.readNext();
    if (r.isStartElement() && r.name() == u"region") {
      cur = {};
    } else if (r.isStartElement() && r.name() == u"id") {
      cur.id = r.readElementText().trimmed().toInt();
    } else if (r.isStartElement() && r.name() == u"name") {
      cur.name = r.readElementText().trimmed();
    } else if (r.isEndElement() && r.name() == u"region" && cur.id > 0) {
      out.push_back(cur);
    }
  }
  return out;
}

// A region id as the data directory names it, or -1.
int regionId(const QString &text) {
  if (text.isEmpty() || text.size() > 9)
    return -1;
  for (const QChar c : text)
    if (c < u'0' || c > u'9')
      return -1;
  return text.toInt();
}

// Degrees and decimal minutes of one bound text, for a form.
struct Dmm {
  QString deg, min, hemi;
};
Dmm toDmm(const QString &bound, bool latitude) {
  const double v = boundDegrees(bound);
  if (std::isnan(v))
    return {QString(), QString(), latitude ? QStringLiteral("N") : QStringLiteral("W")};
  const double a = std::fabs(v);
  int deg = int(a);
  double min = std::round((a - deg) * 60 * 1000) / 1000;
  if (min >= 60) {
    ++deg;
    min = 0;
  }
  return {QString::number(deg), QString::number(min, 'f', 3),
          latitude ? (v < 0 ? QStringLiteral("S") : QStringLiteral("N"))
                   : (v < 0 ? QStringLiteral("W") : QStringLiteral("E"))};
}

// A position as the form's fields hold it: degrees, decimal minutes and hemisphere of each axis.
struct Position {
  QString latDeg, latMin, latHemi, lonDeg, lonMin, lonHemi;
};

Position positionOf(const QString &latitude, const QString &longitude) {
  const Dmm lat = toDmm(latitude, true), lon = toDmm(longitude, false);
  return {lat.deg, lat.min, lat.hemi, lon.deg, lon.min, lon.hemi};
}

Position positionOf(const httplib::Request &req) {
  return {param(req, "lat_deg"), param(req, "lat_min"), param(req, "lat_hemi"),
          param(req, "lon_deg"), param(req, "lon_min"), param(req, "lon_hemi")};
}

// An empty position in the region's hemispheres, for a new item.
Position startingPosition(const RegionBounds &bounds) {
  Position p;
  p.latHemi = bounds.north < 0 ? QStringLiteral("S") : QStringLiteral("N");
  p.lonHemi = bounds.east > 0 ? QStringLiteral("E") : QStringLiteral("W");
  return p;
}

// The hot bite's fields as a form holds them.
struct BiteForm {
  QString label, fp, species, category, date, note;
  Position pos;
  QMap<QString, QString> errors; // field -> what is wrong with it
  QString formError;
};

BiteForm formOf(const HotBite &b, int label) {
  BiteForm f;
  f.label = QString::number(label);
  f.fp = b.fingerprint();
  f.species = b.species;
  f.category = b.category;
  const QDate d = QDate::fromString(b.date, QStringLiteral("MM/dd/yyyy"));
  f.date = d.isValid() ? d.toString(Qt::ISODate) : b.date;
  f.pos = positionOf(b.latitude, b.longitude);
  f.note = b.note;
  return f;
}

BiteForm formOf(const httplib::Request &req) {
  BiteForm f;
  f.label = param(req, "label");
  f.fp = param(req, "fp");
  f.species = param(req, "species");
  f.category = param(req, "category");
  f.date = param(req, "date");
  f.pos = positionOf(req);
  f.note = param(req, "note");
  return f;
}

void checkName(QMap<QString, QString> &errors, const QString &field, const QString &value, const QString &what) {
  const QString t = value.trimmed();
  if (t.isEmpty())
    errors[field] = QStringLiteral("Give the %1.").arg(what);
  else if (t.size() > MaxNameChars)
    errors[field] = QStringLiteral("At most %1 characters.").arg(MaxNameChars);
  else if (hasControl(t, false))
    errors[field] = QStringLiteral("No control characters, please.");
}

// Decimal degrees from degrees and decimal minutes, or NaN with the reason in f.
double position(QMap<QString, QString> &errors, const QString &field, const QString &deg, const QString &min,
                const QString &hemi, bool latitude) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const int maxDeg = latitude ? 90 : 180;
  bool okDeg = false, okMin = false;
  const int d = deg.trimmed().size() <= 3 ? deg.trimmed().toInt(&okDeg) : 0;
  QString minText = min.trimmed();
  minText.replace(u',', u'.');
  const double m = minText.size() <= 10 ? minText.toDouble(&okMin) : 0;
  const bool okHemi = latitude ? (hemi == u"N" || hemi == u"S") : (hemi == u"E" || hemi == u"W");
  if (!okDeg || d < 0 || d > maxDeg || !okMin || !(m >= 0 && m < 60) || !okHemi) {
    errors[field] = latitude ? QStringLiteral("Give degrees (0 to 90), minutes (0 to 59.999) and N or S.")
                             : QStringLiteral("Give degrees (0 to 180), minutes (0 to 59.999) and E or W.");
    return nan;
  }
  const double v = d + m / 60;
  if (v > maxDeg) {
    errors[field] = QStringLiteral("At most %1 degrees.").arg(maxDeg);
    return nan;
  }
  return hemi == u"S" || hemi == u"W" ? -v : v;
}

// The position's bound texts, when both axes are valid and inside the region; else the errors beside them.
bool checkPosition(QMap<QString, QString> &errors, const Position &p, const RegionBounds &bounds, QString *latitude,
                   QString *longitude) {
  const double lat = position(errors, QStringLiteral("lat"), p.latDeg, p.latMin, p.latHemi, true);
  const double lon = position(errors, QStringLiteral("lon"), p.lonDeg, p.lonMin, p.lonHemi, false);
  if (std::isnan(lat) || std::isnan(lon))
    return false;
  if (!bounds.contains(lat, lon)) {
    errors[QStringLiteral("lat")] = QStringLiteral("This position lies outside the region (%1 to %2, %3 to %4).")
                                        .arg(boundText(bounds.south, true), boundText(bounds.north, true),
                                             boundText(bounds.west, false), boundText(bounds.east, false));
    return false;
  }
  *latitude = boundText(lat, true);
  *longitude = boundText(lon, false);
  return true;
}

// The hot bite a valid form describes; empty errors when it is valid.
HotBite validate(BiteForm &f, const RegionBounds &bounds, QDate today) {
  HotBite b;
  checkName(f.errors, QStringLiteral("species"), f.species, QStringLiteral("species"));
  checkName(f.errors, QStringLiteral("category"), f.category, QStringLiteral("category"));
  const QDate d = f.date.size() == 10 ? QDate::fromString(f.date, Qt::ISODate) : QDate();
  if (!d.isValid())
    f.errors[QStringLiteral("date")] = QStringLiteral("Give a date such as 2025-06-15.");
  else if (d > today.addDays(1) || d < QDate(2000, 1, 1))
    f.errors[QStringLiteral("date")] = QStringLiteral("The date must lie between 2000-01-01 and tomorrow.");
  checkPosition(f.errors, f.pos, bounds, &b.latitude, &b.longitude);
  if (f.note.trimmed().isEmpty())
    f.errors[QStringLiteral("note")] = QStringLiteral("Write what was caught.");
  else if (f.note.size() > MaxNoteChars)
    f.errors[QStringLiteral("note")] = QStringLiteral("At most %1 characters.").arg(MaxNoteChars);
  else if (hasControl(f.note, true))
    f.errors[QStringLiteral("note")] = QStringLiteral("No control characters, please.");
  if (!f.errors.isEmpty())
    return b;
  b.species = f.species.trimmed();
  b.category = f.category.trimmed();
  b.date = d.toString(QStringLiteral("MM/dd/yyyy"));
  const qint64 age = d.daysTo(today);
  b.icon = age <= 0   ? QStringLiteral("Day1")
           : age == 1 ? QStringLiteral("Day2")
           : age == 2 ? QStringLiteral("Day3")
                      : QStringLiteral("Day45");
  b.note = f.note; // as given; reduced to safe rich text only on its way to the app
  return b;
}

constexpr int MaxTooltipChars = 500;
constexpr int MaxLinkChars = 300;

struct BuoyForm {
  QString label, fp, name, tooltip, report, link;
  Position pos;
  QMap<QString, QString> errors;
  QString formError;
};

BuoyForm formOf(const Buoy &b, int number) {
  BuoyForm f;
  f.label = QString::number(number);
  f.fp = b.fingerprint();
  f.name = b.label;
  f.pos = positionOf(b.latitude, b.longitude);
  f.tooltip = b.tooltip;
  f.report = b.report;
  f.link = b.link;
  return f;
}

BuoyForm buoyFormOf(const httplib::Request &req) {
  BuoyForm f;
  f.label = param(req, "label");
  f.fp = param(req, "fp");
  f.name = param(req, "name");
  f.pos = positionOf(req);
  f.tooltip = param(req, "tooltip");
  f.report = param(req, "report");
  f.link = param(req, "link");
  return f;
}

// Empty, an http or https address, or a plain path under the public folder.
bool validLink(const QString &link) {
  if (link.isEmpty())
    return true;
  const QUrl url(link, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (scheme == u"http" || scheme == u"https")
    return url.isValid() && !url.host().isEmpty();
  static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-][A-Za-z0-9_./-]*$"));
  return plain.match(link).hasMatch() && !link.contains(QStringLiteral("..")) && !link.contains(QStringLiteral("//"));
}

void checkText(QMap<QString, QString> &errors, const QString &field, const QString &text, int max, bool required) {
  if (required && text.trimmed().isEmpty())
    errors[field] = QStringLiteral("Write the text.");
  else if (text.size() > max)
    errors[field] = QStringLiteral("At most %1 characters.").arg(max);
  else if (hasControl(text, true))
    errors[field] = QStringLiteral("No control characters, please.");
}

Buoy validate(BuoyForm &f, const RegionBounds &bounds, const QString &icon) {
  Buoy b;
  checkName(f.errors, QStringLiteral("name"), f.name, QStringLiteral("name"));
  checkPosition(f.errors, f.pos, bounds, &b.latitude, &b.longitude);
  checkText(f.errors, QStringLiteral("tooltip"), f.tooltip, MaxTooltipChars, true);
  checkText(f.errors, QStringLiteral("report"), f.report, MaxNoteChars, false);
  const QString link = f.link.trimmed();
  if (link.size() > MaxLinkChars)
    f.errors[QStringLiteral("link")] = QStringLiteral("At most %1 characters.").arg(MaxLinkChars);
  else if (!validLink(link))
    f.errors[QStringLiteral("link")] =
        QStringLiteral("Give an http or https address, or a path under the public folder (pages/R1/buoy.html).");
  if (!f.errors.isEmpty())
    return b;
  b.label = f.name.trimmed();
  b.icon = icon.isEmpty() ? QStringLiteral("YellowRound") : icon;
  b.tooltip = f.tooltip;
  b.report = f.report;
  b.link = link;
  return b;
}

QString selectOption(const QString &value, const QString &current) {
  return QStringLiteral("<option%1>%2</option>").arg(value == current ? QStringLiteral(" selected") : QString(), value);
}

QString positionFields(const Position &p, const QMap<QString, QString> &errors) {
  return QStringLiteral("<fieldset><legend>Latitude</legend><input name=\"lat_deg\" inputmode=\"numeric\" "
                        "maxlength=\"3\" size=\"3\" value=\"%1\" aria-label=\"Latitude degrees\">°"
                        "<input name=\"lat_min\" inputmode=\"decimal\" maxlength=\"10\" size=\"7\" value=\"%2\" "
                        "aria-label=\"Latitude minutes\">′<select name=\"lat_hemi\" aria-label=\"North or south\">"
                        "%3%4</select>%5</fieldset>")
             .arg(escaped(p.latDeg), escaped(p.latMin), selectOption(QStringLiteral("N"), p.latHemi),
                  selectOption(QStringLiteral("S"), p.latHemi), errorOf(errors, "lat")) +
         QStringLiteral("<fieldset><legend>Longitude</legend><input name=\"lon_deg\" inputmode=\"numeric\" "
                        "maxlength=\"3\" size=\"3\" value=\"%1\" aria-label=\"Longitude degrees\">°"
                        "<input name=\"lon_min\" inputmode=\"decimal\" maxlength=\"10\" size=\"7\" value=\"%2\" "
                        "aria-label=\"Longitude minutes\">′<select name=\"lon_hemi\" aria-label=\"East or west\">"
                        "%3%4</select>%5</fieldset>")
             .arg(escaped(p.lonDeg), escaped(p.lonMin), selectOption(QStringLiteral("W"), p.lonHemi),
                  selectOption(QStringLiteral("E"), p.lonHemi), errorOf(errors, "lon"));
}

QString mapFigure(const MapData &m) {
  if (m.baseMap.isEmpty())
    return {};
  return QStringLiteral("<figure class=\"map\"><img id=\"basemap\" src=\"/chart/%1\" alt=\"Base map of %2\" "
                        "data-north=\"%3\" data-south=\"%4\" data-west=\"%5\" data-east=\"%6\">"
                        "<span id=\"pin\" hidden></span><figcaption>Click the map to set the position."
                        "</figcaption></figure>")
      .arg(escaped(m.baseMap), escaped(m.name))
      .arg(m.bounds.north, 0, 'f', 6)
      .arg(m.bounds.south, 0, 'f', 6)
      .arg(m.bounds.west, 0, 'f', 6)
      .arg(m.bounds.east, 0, 'f', 6);
}

} // namespace

struct AdminSite::Impl {
  AdminOptions options;
  Sessions sessions;
  std::mutex auditMutex;

  explicit Impl(AdminOptions o) :
      options(std::move(o)), sessions(options.clock, options.idleSeconds, options.sessions) {}

  void audit(const std::string &user, const std::string &what) {
    const std::string line = utcNow() + " user=" + auditValue(fromStd(user)) + ' ' + what;
    std::lock_guard lock(auditMutex);
    std::ofstream out(options.dataDir / "audit.log", std::ios::app | std::ios::binary);
    out << line << '\n';
    if (options.auditLog)
      options.auditLog(line);
  }

  static void security(httplib::Response &res) {
    res.set_header("Cache-Control", "no-store");
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_header("X-Frame-Options", "DENY");
    res.set_header("Referrer-Policy", "same-origin");
    res.set_header("Content-Security-Policy", "default-src 'none'; img-src 'self'; style-src 'self'; "
                                              "script-src 'self'; form-action 'self'; frame-ancestors 'none'");
  }

  void html(httplib::Response &res, int status, const QString &title, const QString &body, const Sessions::Session *s) {
    QString page = QStringLiteral("<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
                                  "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                                  "<title>") +
                   escaped(title) +
                   QStringLiteral(" · Chart publishing</title><link rel=\"stylesheet\" href=\"/admin/admin.css\">"
                                  "<script src=\"/admin/map.js\" defer></script></head><body>"
                                  "<header><a class=\"brand\" href=\"/admin/\">Chart publishing</a>");
    if (s)
      page += QStringLiteral("<form class=\"signout\" method=\"post\" action=\"/admin/signout\">"
                             "<span>Signed in as <b>%1</b></span>%2<button type=\"submit\">Sign out</button></form>")
                  .arg(escaped(fromStd(s->user)), csrfField(*s));
    page += QStringLiteral("</header><main>") + body + QStringLiteral("</main></body></html>\n");
    security(res);
    res.status = status;
    res.set_content(toStd(page), HtmlType);
  }

  static QString csrfField(const Sessions::Session &s) {
    return QStringLiteral("<input type=\"hidden\" name=\"csrf\" value=\"%1\">").arg(fromStd(s.csrf));
  }

  void redirect(httplib::Response &res, const std::string &to) {
    security(res);
    res.status = 303;
    res.set_header("Location", to);
    res.set_content("", HtmlType);
  }

  void refuse(httplib::Response &res, int status, const QString &message, const Sessions::Session *s) {
    html(res, status, QStringLiteral("Not allowed"),
         QStringLiteral("<section class=\"card\"><h1>Not allowed</h1><p class=\"error\">%1</p>"
                        "<p><a href=\"/admin/signin\">Sign in</a></p></section>")
             .arg(escaped(message)),
         s);
  }

  std::string cookie(const httplib::Request &req, const std::string &value, bool clear) {
    std::string c = std::string(CookieName) + '=' + value + "; Path=/admin; HttpOnly; SameSite=Strict";
    if (clear)
      c += "; Max-Age=0";
    if (options.secureCookies || req.get_header_value("X-Forwarded-Proto") == "https")
      c += "; Secure";
    return c;
  }

  void signInPage(const httplib::Request &req, httplib::Response &res, int status, const QString &user,
                  const QString &error) {
    const std::string token = Sessions::randomToken();
    std::string c = std::string(SignInCookieName) + '=' + token + "; Path=/admin/signin; HttpOnly; SameSite=Strict";
    if (options.secureCookies || req.get_header_value("X-Forwarded-Proto") == "https")
      c += "; Secure";
    html(res, status, QStringLiteral("Sign in"),
         QStringLiteral("<section class=\"card narrow\"><h1>Sign in</h1>%1"
                        "<form method=\"post\" action=\"/admin/signin\">"
                        "<input type=\"hidden\" name=\"csrf\" value=\"%3\">"
                        "<label>User name<input name=\"user\" autocomplete=\"username\" maxlength=\"64\" "
                        "value=\"%2\" required autofocus></label>"
                        "<label>Password<input name=\"pass\" type=\"password\" autocomplete=\"current-password\" "
                        "maxlength=\"4096\" required></label>"
                        "<button type=\"submit\">Sign in</button></form></section>")
             .arg(error.isEmpty() ? QString() : QStringLiteral("<p class=\"error\">%1</p>").arg(escaped(error)),
                  escaped(user), fromStd(token)),
         nullptr);
    res.set_header("Set-Cookie", c);
  }

  void signIn(const httplib::Request &req, httplib::Response &res, LoginAdmission admission) {
    const QString user = param(req, "user");
    if (req.get_param_value_count("csrf") != 1 ||
        !Sessions::sameToken(req.get_param_value("csrf"), cookieValue(req, SignInCookieName))) {
      if (admission == LoginAdmission::Check)
        options.limiter->end(req.remote_addr, false); // no password was tried
      return signInPage(req, res, 403, user, QStringLiteral("This form has expired. Please sign in again."));
    }
    switch (admission) {
    case LoginAdmission::Check: break;
    case LoginAdmission::Refused:
      return signInPage(req, res, 429, user,
                        QStringLiteral("Too many failed logins. Please wait a minute and try again."));
    case LoginAdmission::Busy:
    case LoginAdmission::NotLogin:
      return signInPage(req, res, 503, user, QStringLiteral("The server is busy. Please try again in a moment."));
    }
    const std::string name = toStd(user);
    const LoginOutcome outcome = options.checkLogin(req.remote_addr, name, req.get_param_value("pass"));
    if (outcome == LoginOutcome::Refused)
      return signInPage(req, res, 429, user,
                        QStringLiteral("Too many failed logins. Please wait a minute and try again."));
    if (outcome == LoginOutcome::Unavailable)
      return signInPage(req, res, 503, user, QStringLiteral("The server is busy. Please try again in a moment."));
    const bool ok = outcome == LoginOutcome::Accepted;
    if (!ok) {
      audit(name, "action=signin.failed");
      return signInPage(req, res, 403, user, QStringLiteral("Invalid username or password."));
    }
    if (!isOperator(name)) {
      audit(name, "action=signin.refused");
      return signInPage(req, res, 403, user, QStringLiteral("This account may not publish. Ask an operator."));
    }
    const auto s = sessions.create(name);
    audit(name, "action=signin");
    res.set_header("Set-Cookie", cookie(req, s.id, false));
    redirect(res, "/admin/");
  }

  void regionsPage(httplib::Response &res, const Sessions::Session &s) {
    QString list;
    for (const Region &r : readRegions(options.dataDir))
      list += QStringLiteral("<li><a href=\"/admin/region?id=%1\">%2</a></li>").arg(r.id).arg(escaped(r.name));
    html(res, 200, QStringLiteral("Regions"),
         QStringLiteral("<section class=\"card\"><h1>Regions</h1><p>Choose a region to publish hot bites, buoys and "
                        "written reports, or manage the <a href=\"/admin/users\">users</a>.</p>"
                        "<ul class=\"regions\">%1</ul></section>")
             .arg(list.isEmpty() ? QStringLiteral("<li>No regions.</li>") : list),
         &s);
  }

  fs::path mapFile(int id) const { return options.dataDir / "regions" / std::to_string(id) / "mapdata.xml"; }

  bool loadRegion(int id, MapData *m) {
    QFile f(QString::fromStdString(mapFile(id).string()));
    return id >= 0 && f.open(QIODevice::ReadOnly) && readMapData(f.readAll(), m);
  }

  QString biteForm(int id, const MapData &m, const BiteForm &f, const Sessions::Session &s) {
    const bool editing = !f.label.isEmpty();
    return editFormHead(editing ? QStringLiteral("Edit hot bite %1").arg(escaped(f.label)) : QStringLiteral("New hot bite"),
                        f.formError,
                        QStringLiteral("<div class=\"split\"><form method=\"post\" action=\"/admin/hotbite/save\" "
                                       "class=\"fields\">"),
                        csrfField(s), QString::number(id), f.label, f.fp) +
           QStringLiteral("<label>Species<input name=\"species\" maxlength=\"%1\" value=\"%2\">%3</label>"
                          "<label>Category<input name=\"category\" maxlength=\"%1\" value=\"%4\">%5</label>"
                          "<label>Date<input name=\"date\" type=\"date\" value=\"%6\">%7</label>")
               .arg(QString::number(MaxNameChars), escaped(f.species), errorOf(f.errors, "species"),
                    escaped(f.category), errorOf(f.errors, "category"), escaped(f.date), errorOf(f.errors, "date")) +
           positionFields(f.pos, f.errors) +
           QStringLiteral("<label>Note<textarea name=\"note\" rows=\"5\" maxlength=\"%1\">%2</textarea>%3</label>"
                          "<p class=\"hint\">Bold, italic, underline, paragraphs, line breaks and http links show "
                          "in the app; any other markup shows as typed.</p>"
                          "<div class=\"actions\"><button type=\"submit\">%4</button>%5</div></form>%6</div>"
                          "</section>")
               .arg(QString::number(MaxNoteChars), escaped(f.note), errorOf(f.errors, "note"),
                    editing ? QStringLiteral("Save changes") : QStringLiteral("Publish hot bite"),
                    editing ? QStringLiteral("<a href=\"/admin/region?id=%1\">Cancel</a>").arg(id) : QString(),
                    mapFigure(m));
  }

  void regionPage(httplib::Response &res, int status, int id, const MapData &m, const BiteForm &form,
                  const QString &notice, const Sessions::Session &s) {
    QString rows;
    for (std::size_t i = 0; i < m.bites.size(); ++i) {
      const HotBite &b = m.bites[i];
      const int label = int(i) + 1;
      rows += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td>%4</td><td class=\"pos\">%5<br>%6</td>"
                             "<td class=\"note\">%7</td><td class=\"row-actions\">")
                  .arg(QString::number(label), escaped(b.species), escaped(b.category), escaped(b.date),
                       escaped(b.latitude), escaped(b.longitude), escaped(b.note)) +
              QStringLiteral("<a href=\"/admin/region?id=%1&amp;edit=%2#form\">Edit</a>"
                             "<form method=\"post\" action=\"/admin/hotbite/delete\">%3"
                             "<input type=\"hidden\" name=\"region\" value=\"%1\"><input type=\"hidden\" "
                             "name=\"label\" value=\"%2\"><input type=\"hidden\" name=\"fp\" value=\"%4\">"
                             "<button type=\"submit\" class=\"danger\">Delete</button></form></td></tr>")
                  .arg(QString::number(id), QString::number(label), csrfField(s), b.fingerprint());
    }
    const QString table =
        rows.isEmpty() ? QStringLiteral("<p>No hot bites yet.</p>")
                       : QStringLiteral("<table><thead><tr><th>#</th><th>Species</th><th>Category</th><th>Date</th>"
                                        "<th>Position</th><th>Note</th><th></th></tr></thead><tbody>%1</tbody></table>")
                             .arg(rows);
    html(res, status, m.name,
         QStringLiteral("<p class=\"crumbs\"><a href=\"/admin/\">Regions</a> › %1 › Hot bites · <a "
                        "href=\"/admin/buoys?id=%5\">Buoys</a> · <a href=\"/admin/reports?id=%5\">Reports</a></p>%2%3"
                        "<section class=\"card\"><h1>Hot bites of %1</h1>%4</section>")
             .arg(escaped(m.name),
                  notice.isEmpty() ? QString() : QStringLiteral("<p class=\"notice\">%1</p>").arg(escaped(notice)),
                  biteForm(id, m, form, s), table, QString::number(id)),
         &s);
  }

  void showRegion(const httplib::Request &req, httplib::Response &res, const Sessions::Session &s) {
    const int id = regionId(param(req, "id"));
    MapData m;
    if (!loadRegion(id, &m))
      return noSuchRegion(res, s);
    BiteForm form;
    form.pos = startingPosition(m.bounds);
    form.date = QDate::currentDate().toString(Qt::ISODate);
    const int edit = regionId(param(req, "edit"));
    if (edit >= 1 && std::size_t(edit) <= m.bites.size())
      form = formOf(m.bites[std::size_t(edit) - 1], edit);
    static const QMap<QString, QString> notices = {{QStringLiteral("added"), QStringLiteral("Hot bite published.")},
                                                   {QStringLiteral("saved"), QStringLiteral("Changes published.")},
                                                   {QStringLiteral("deleted"), QStringLiteral("Hot bite deleted.")}};
    regionPage(res, 200, id, m, form, notices.value(param(req, "done")), s);
  }

  void noSuchRegion(httplib::Response &res, const Sessions::Session &s) {
    html(res, 404, QStringLiteral("Not found"),
         QStringLiteral("<section class=\"card\"><h1>No such region</h1></section>"), &s);
  }

  // The number of the item of that label, when it is still the one the form showed; else -1.
  template <typename Item>
  static int matching(const std::vector<Item> &items, const QString &label, const QString &fp) {
    const int n = regionId(label);
    if (n < 1 || std::size_t(n) > items.size() || items[std::size_t(n) - 1].fingerprint() != fp)
      return -1;
    return n;
  }

  // Saves a new item of one section, or item `label` when it is still the one the form showed. `make`
  // builds the item from the form (the item it replaces, if any, at hand) and says whether the form
  // was valid. The item's number goes to *number; on failure, why and the page's status.
  template <typename Item>
  bool saveItem(int id, std::vector<Item> MapData::*items, const QString &label, const QString &fp, const QString &what,
                const std::function<bool(const MapData &, const Item *old, Item *out)> &make, int *number, QString *why,
                int *status) {
    return editMapData(
        mapFile(id),
        [&](MapData &m, QString *reason) {
          auto &list = m.*items;
          const bool editing = !label.isEmpty();
          int n = editing ? matching(list, label, fp) : 0;
          Item item;
          if (!make(m, n > 0 ? &list[std::size_t(n) - 1] : nullptr, &item)) {
            *status = 400;
            *reason = QStringLiteral("Please mend the fields marked below.");
            return false;
          }
          if (n < 0) {
            *status = 409;
            *reason = QStringLiteral("This %1 was changed or deleted since the form was shown; nothing was saved. "
                                     "Reload the list and try again.")
                          .arg(what);
            return false;
          }
          if (editing) {
            list[std::size_t(n) - 1] = item;
          } else {
            list.push_back(item);
            n = int(list.size());
          }
          *number = n;
          return true;
        },
        why);
  }

  // Deletes item `label` of one section when it is still the one the list showed; *name gets its name.
  template <typename Item>
  bool deleteItem(int id, std::vector<Item> MapData::*items, const QString &label, const QString &fp,
                  QString Item::*nameOf, const QString &what, QString *name, QString *why) {
    return editMapData(
        mapFile(id),
        [&](MapData &m, QString *reason) {
          auto &list = m.*items;
          const int n = matching(list, label, fp);
          if (n < 0) {
            *reason = QStringLiteral("This %1 was changed or deleted since the list was shown; nothing was deleted.")
                          .arg(what);
            return false;
          }
          *name = list[std::size_t(n) - 1].*nameOf;
          list.erase(list.begin() + (n - 1));
          return true;
        },
        why);
  }

  void saveBite(const httplib::Request &req, httplib::Response &res, const Sessions::Session &s) {
    const int id = regionId(param(req, "region"));
    MapData current;
    if (!loadRegion(id, &current))
      return noSuchRegion(res, s);
    BiteForm form = formOf(req);
    const bool editing = !form.label.isEmpty();
    int label = 0, status = 409;
    QString why;
    const auto make = [&](const MapData &m, const HotBite *, HotBite *out) {
      *out = validate(form, m.bounds, QDate::currentDate());
      return form.errors.isEmpty();
    };
    if (!saveItem<HotBite>(id, &MapData::bites, form.label, form.fp, QStringLiteral("hot bite"), make, &label, &why,
                           &status)) {
      form.formError = why;
      loadRegion(id, &current);
      return regionPage(res, status, id, current, form, QString(), s);
    }
    audit(s.user, std::string("action=") + (editing ? "hotbite.edit" : "hotbite.add") +
                      " region=" + std::to_string(id) + " item=" + std::to_string(label) +
                      " species=" + auditValue(form.species.trimmed()));
    redirect(res, "/admin/region?id=" + std::to_string(id) + "&done=" + (editing ? "saved" : "added"));
  }

  void deleteBite(const httplib::Request &req, httplib::Response &res, const Sessions::Session &s) {
    const int id = regionId(param(req, "region"));
    MapData current;
    if (!loadRegion(id, &current))
      return noSuchRegion(res, s);
    const QString label = param(req, "label");
    QString species, why;
    if (!deleteItem(id, &MapData::bites, label, param(req, "fp"), &HotBite::species, QStringLiteral("hot bite"),
                    &species, &why)) {
      BiteForm form;
      form.formError = why;
      loadRegion(id, &current);
      return regionPage(res, 409, id, current, form, QString(), s);
    }
    audit(s.user, "action=hotbite.delete region=" + std::to_string(id) + " item=" + toStd(label) +
                      " species=" + auditValue(species));
    redirect(res, "/admin/region?id=" + std::to_string(id) + "&done=deleted");
  }

  QString buoyForm(int id, const MapData &m, const BuoyForm &f, const Sessions::Session &s) {
    const bool editing = !f.label.isEmpty();
    return editFormHead(editing ? QStringLiteral("Edit buoy %1").arg(escaped(f.label)) : QStringLiteral("New buoy"),
                        f.formError,
                        QStringLiteral("<div class=\"split\"><form method=\"post\" action=\"/admin/buoy/save\" "
                                       "class=\"fields\">"),
                        csrfField(s), QString::number(id), f.label, f.fp) +
           QStringLiteral("<label>Name<input name=\"name\" maxlength=\"%1\" value=\"%2\">%3</label>")
               .arg(QString::number(MaxNameChars), escaped(f.name), errorOf(f.errors, "name")) +
           positionFields(f.pos, f.errors) +
           QStringLiteral("<label>Card text<textarea name=\"tooltip\" rows=\"3\" maxlength=\"%1\">%2</textarea>%3"
                          "</label><label>Report<textarea name=\"report\" rows=\"5\" maxlength=\"%4\">%5</textarea>"
                          "%6</label><label>Page<input name=\"link\" maxlength=\"%7\" value=\"%8\" "
                          "placeholder=\"pages/R1/buoy_46025.html\">%9</label>")
               .arg(QString::number(MaxTooltipChars), escaped(f.tooltip), errorOf(f.errors, "tooltip"),
                    QString::number(MaxNoteChars), escaped(f.report), errorOf(f.errors, "report"),
                    QString::number(MaxLinkChars), escaped(f.link), errorOf(f.errors, "link")) +
           QStringLiteral("<p class=\"hint\">Bold, italic, underline, paragraphs, line breaks and http links show "
                          "in the app; any other markup shows as typed.</p>"
                          "<div class=\"actions\"><button type=\"submit\">%1</button>%2</div></form>%3</div>"
                          "</section>")
               .arg(editing ? QStringLiteral("Save changes") : QStringLiteral("Publish buoy"),
                    editing ? QStringLiteral("<a href=\"/admin/buoys?id=%1\">Cancel</a>").arg(id) : QString(),
                    mapFigure(m));
  }

  void buoysPage(httplib::Response &res, int status, int id, const MapData &m, const BuoyForm &form,
                 const QString &notice, const Sessions::Session &s) {
    QString rows;
    for (std::size_t i = 0; i < m.buoys.size(); ++i) {
      const Buoy &b = m.buoys[i];
      const int number = int(i) + 1;
      rows += QStringLiteral("<tr><td>%1</td><td>%2</td><td class=\"pos\">%3<br>%4</td><td class=\"note\">%5</td>"
                             "<td class=\"note\">%6</td><td class=\"row-actions\">")
                  .arg(QString::number(number), escaped(b.label), escaped(b.latitude), escaped(b.longitude),
                       escaped(b.tooltip), escaped(b.link)) +
              QStringLiteral("<a href=\"/admin/buoys?id=%1&amp;edit=%2#form\">Edit</a>"
                             "<form method=\"post\" action=\"/admin/buoy/delete\">%3"
                             "<input type=\"hidden\" name=\"region\" value=\"%1\"><input type=\"hidden\" "
                             "name=\"label\" value=\"%2\"><input type=\"hidden\" name=\"fp\" value=\"%4\">"
                             "<button type=\"submit\" class=\"danger\">Delete</button></form></td></tr>")
                  .arg(QString::number(id), QString::number(number), csrfField(s), b.fingerprint());
    }
    const QString table = rows.isEmpty()
                              ? QStringLiteral("<p>No buoys yet.</p>")
                              : QStringLiteral("<table><thead><tr><th>#</th><th>Name</th><th>Position</th><th>Card</th>"
                                               "<th>Page</th><th></th></tr></thead><tbody>%1</tbody></table>")
                                    .arg(rows);
    html(res, status, m.name,
         QStringLiteral("<p class=\"crumbs\"><a href=\"/admin/\">Regions</a> › %1 › <a href=\"/admin/region?id=%5\">"
                        "Hot bites</a> · Buoys · <a href=\"/admin/reports?id=%5\">Reports</a></p>%2%3<section "
                        "class=\"card\"><h1>Buoys of %1</h1>%4</section>")
             .arg(escaped(m.name),
                  notice.isEmpty() ? QString() : QStringLiteral("<p class=\"notice\">%1</p>").arg(escaped(notice)),
                  buoyForm(id, m, form, s), table, QString::number(id)),
         &s);
  }

  void showBuoys(const httplib::Request &req, httplib::Response &res, const Sessions::Session &s) {
    const int id = regionId(param(req, "id"));
    MapData m;
    if (!loadRegion(id, &m))
      return noSuchRegion(res, s);
    BuoyForm form;
    form.pos = startingPosition(m.bounds);
    const int edit = regionId(param(req, "edit"));
    if (edit >= 1 && std::size_t(edit) <= m.buoys.size())
      form = formOf(m.buoys[std::size_t(edit) - 1], edit);
    static const QMap<QString, QString> notices = {{QStringLiteral("added"), QStringLiteral("Buoy published.")},
                                                   {QStringLiteral("saved"), QStringLiteral("Changes published.")},
                                                   {QStringLiteral("deleted"), QStringLiteral("Buoy deleted.")}};
    buoysPage(res, 200, id, m, form, notices.value(param(req, "done")), s);
  }

  void saveBuoy(const httplib::Request &req, httplib::Response &res, const Sessions::Session &s) {
    const int id = regionId(param(req, "region"));
    MapData current;
    if (!loadRegion(id, &current))
      return noSuchRegion(res, s);
    BuoyForm form = buoyFormOf(req);
    const bool editing = !form.label.isEmpty();
    int number = 0, status = 409;
    QString why;
    // An edited buoy keeps its icon.
    const auto make = [&](const MapData &m, const Buoy *old, Buoy *out) {
      *out = validate(form, m.bounds, old ? old->icon : QString());
      return form.errors.isEmpty();
    };
    if (!saveItem<Buoy>(id, &MapData::buoys, form.label, form.fp, QStringLiteral("buoy"), make, &number, &why,
                        &status)) {
      form.formError = why;
      loadRegion(id, &current);
      return buoysPage(res, status, id, current, form, QString(), s);
    }
    audit(s.user, std::string("action=") + (editing ? "buoy.edit" : "buoy.add") + " region=" + std::to_string(id) +
                      " item=" + std::to_string(number) + " name=" + auditValue(form.name.trimmed()));
    redirect(res, "/admin/buoys?id=" + std::to_string(id) + "&done=" + (editing ? "saved" : "added"));
  }

  void deleteBuoy(const httplib::Request &req, httplib::Response &res, const Sessions::Session &s) {
    const int id = regionId(param(req, "region"));
    MapData current;
    if (!loadRegion(id, &current))
      return noSuchRegion(res, s);
    const QString label = param(req, "label");
    QString name, why;
    if (!deleteItem(id, &MapData::buoys, label, param(req, "fp"), &Buoy::label, QStringLiteral("buoy"), &name, &why)) {
      BuoyForm form;
      form.formError = why;
      loadRegion(id, &current);
      return buoysPage(res, 409, id, current, form, QString(), s);
    }
    audit(s.user,
          "action=buoy.delete region=" + std::to_string(id) + " item=" + toStd(label) + " name=" + auditValue(name));
    redirect(res, "/admin/buoys?id=" + std::to_string(id) + "&done=deleted");
  }

  fs::path reportsFile(int id) const { return options.dataDir / "regions" / std::to_string(id) / "reports.xml"; }

  // A region without a reports document has no reports yet.
  bool loadReports(int id, std::vector<WrittenReport> *out) {
    QFile f(QString::fromStdString(reportsFile(id).string()));
    if (!f.exists()) {
      out->clear();
      return true;
    }
    return f.open(QIODevice::ReadOnly) && readReports(f.readAll(), out);
  }

  void reportsPage(httplib::Response &res, int status, int id, const MapData &m, ReportForm form, const QString &notice,
                   const Sessions::Session &s) {
    std::vector<WrittenReport> reports;
    if (!loadReports(id, &reports) && form.formError.isEmpty())
      form.formError = QStringLiteral("The region's reports document is damaged; it is shown as far as it reads.");
    html(res, status, m.name, reportsPageBody(id, m.name, reports, form, notice, csrfField(s)), &s);
  }

  void showReports(const httplib::Request &req, httplib::Response &res, const Sessions::Session &s) {
    const int id = regionId(param(req, "id"));
    MapData m;
    if (!loadRegion(id, &m))
      return noSuchRegion(res, s);
    std::vector<WrittenReport> reports;
    ReportForm form;
    const int edit = regionId(param(req, "edit"));
    if (loadReports(id, &reports) && edit >= 1 && std::size_t(edit) <= reports.size())
      form = formOf(reports[std::size_t(edit) - 1], edit);
    static const QMap<QString, QString> notices = {{QStringLiteral("added"), QStringLiteral("Report published.")},
                                                   {QStringLiteral("saved"), QStringLiteral("Changes published.")},
                                                   {QStringLiteral("deleted"), QStringLiteral("Report deleted.")}};
    reportsPage(res, 200, id, m, form, notices.value(param(req, "done")), s);
  }

  // Pictures of that region that the pages stored (and so may delete): never a name from outside.
  static QString pictureFolder(int id) { return QStringLiteral("images/R%1/reports/").arg(id); }
  static bool ownPicture(int id, const QString &address) {
    static const QRegularExpression name(QStringLiteral("^upload-[0-9a-f]{32}\\.(png|jpg)$"));
    return address.startsWith(pictureFolder(id)) && name.match(address.mid(pictureFolder(id).size())).hasMatch();
  }
  void removePicture(const QString &address) {
    std::error_code ec;
    fs::remove(options.dataDir / "public" / fs::path(toStd(address)), ec);
  }

  void saveReport(const httplib::Request &req, httplib::Response &res, const Sessions::Session &s) {
    const int id = regionId(param(req, "region"));
    MapData region;
    if (!loadRegion(id, &region))
      return noSuchRegion(res, s);
    ReportForm form;
    form.label = param(req, "label");
    form.fp = param(req, "fp");
    form.title = param(req, "title");
    form.content = param(req, "content");
    for (std::size_t i = 0; i < req.get_param_value_count("remove"); ++i)
      form.removed << regionId(fromStd(req.get_param_value("remove", i)));
    const bool editing = !form.label.isEmpty();
    checkReportFields(form);

    // Every picture is checked before anything is stored; past the cap none is decoded.
    struct Upload {
      const std::string *bytes;
      QString extension;
    };
    std::vector<Upload> uploads;
    QStringList pictureErrors;
    const auto files = req.files.equal_range("pictures");
    std::size_t sent = 0;
    for (auto it = files.first; it != files.second; ++it)
      sent += it->second.filename.empty() && it->second.content.empty() ? 0 : 1;
    if (sent > std::size_t(MaxReportPictures)) {
      form.errors[QStringLiteral("pictures")] =
          QStringLiteral("At most %1 pictures a report; %2 were chosen.").arg(MaxReportPictures).arg(sent);
    } else {
      for (auto it = files.first; it != files.second; ++it) {
        const auto &file = it->second;
        if (file.filename.empty() && file.content.empty())
          continue; // the browser's empty file field
        const PictureCheck check = checkPicture(file.content);
        if (check.error.isEmpty())
          uploads.push_back({&file.content, check.extension});
        else
          pictureErrors << QStringLiteral("%1: %2").arg(fromStd(file.filename).left(80), check.error);
      }
      if (!pictureErrors.isEmpty())
        form.errors[QStringLiteral("pictures")] = pictureErrors.join(u' ');
    }

    QStringList stored, dropped;
    int number = 0, status = 400;
    QString why;
    const bool ok = editDocument(
        reportsFile(id),
        [&](const QByteArray &doc, QByteArray *next, QString *reason) {
          std::vector<WrittenReport> reports;
          if (!readReports(doc, &reports)) {
            *reason = QStringLiteral("The region's reports document is damaged.");
            return false;
          }
          QStringList kept;
          if (editing) {
            number = matching(reports, form.label, form.fp);
            if (number < 0) {
              status = 409;
              *reason = QStringLiteral("This report was changed or deleted since the form was shown; nothing was "
                                       "saved. Reload the list and try again.");
              return false;
            }
            form.images = reports[std::size_t(number) - 1].images;
            for (qsizetype i = 0; i < form.images.size(); ++i)
              (form.removed.contains(int(i) + 1) ? dropped : kept) << form.images[i];
          } else if (reports.size() >= std::size_t(MaxReports)) {
            *reason = QStringLiteral("The app shows %1 reports; delete one before you add another.").arg(MaxReports);
            return false;
          }
          if (!form.errors.contains(QStringLiteral("pictures")) &&
              kept.size() + qsizetype(uploads.size()) > MaxReportPictures)
            form.errors[QStringLiteral("pictures")] =
                QStringLiteral("At most %1 pictures a report; this would make %2.")
                    .arg(MaxReportPictures)
                    .arg(kept.size() + qsizetype(uploads.size()));
          if (!form.errors.isEmpty()) {
            *reason = uploads.empty() ? QStringLiteral("Please mend the fields marked below.")
                                      : QStringLiteral("Please mend the fields marked below, and choose the new "
                                                       "pictures again.");
            return false;
          }
          const QString folder =
              QString::fromStdString((options.dataDir / "public").string()) + u'/' + pictureFolder(id);
          QDir().mkpath(folder);
          for (const Upload &u : uploads) {
            const QString name = QStringLiteral("upload-%1.%2")
                                     .arg(QString::fromStdString(Sessions::randomToken().substr(0, 32)), u.extension);
            QSaveFile file(folder + name);
            if (!file.open(QIODevice::WriteOnly) ||
                file.write(u.bytes->data(), qint64(u.bytes->size())) != qint64(u.bytes->size()) || !file.commit()) {
              *reason = QStringLiteral("The pictures cannot be stored.");
              return false;
            }
            stored << pictureFolder(id) + name;
          }
          const WrittenReport report{form.title.trimmed(), form.content, kept + stored};
          if (editing) {
            reports[std::size_t(number) - 1] = report;
          } else {
            reports.push_back(report);
            number = int(reports.size());
          }
          *next = reportsDocument(reports);
          return true;
        },
        &why, true);
    if (!ok) {
      for (const QString &address : stored)
        removePicture(address);
      form.formError = why;
      if (status == 409)
        form.images.clear();
      return reportsPage(res, status, id, region, form, QString(), s);
    }
    for (const QString &address : dropped)
      if (ownPicture(id, address))
        removePicture(address);
    audit(s.user, std::string("action=") + (editing ? "report.edit" : "report.add") + " region=" + std::to_string(id) +
                      " item=" + std::to_string(number) + " title=" + auditValue(form.title.trimmed()) +
                      " pictures=" + std::to_string(stored.size()) +
                      (dropped.isEmpty() ? std::string() : " removed=" + std::to_string(dropped.size())));
    redirect(res, "/admin/reports?id=" + std::to_string(id) + "&done=" + (editing ? "saved" : "added"));
  }

  void deleteReport(const httplib::Request &req, httplib::Response &res, const Sessions::Session &s) {
    const int id = regionId(param(req, "region"));
    MapData region;
    if (!loadRegion(id, &region))
      return noSuchRegion(res, s);
    const QString label = param(req, "label"), fp = param(req, "fp");
    WrittenReport gone;
    QString why;
    const bool ok = editDocument(
        reportsFile(id),
        [&](const QByteArray &doc, QByteArray *next, QString *reason) {
          std::vector<WrittenReport> reports;
          const int n = readReports(doc, &reports) ? matching(reports, label, fp) : -1;
          if (n < 0) {
            *reason = QStringLiteral("This report was changed or deleted since the list was shown; nothing was "
                                     "deleted.");
            return false;
          }
          gone = reports[std::size_t(n) - 1];
          reports.erase(reports.begin() + (n - 1));
          *next = reportsDocument(reports);
          return true;
        },
        &why, true);
    if (!ok) {
      ReportForm form;
      form.formError = why;
      return reportsPage(res, 409, id, region, form, QString(), s);
    }
    for (const QString &address : gone.images)
      if (ownPicture(id, address))
        removePicture(address);
    audit(s.user, "action=report.delete region=" + std::to_string(id) + " item=" + toStd(label) +
                      " title=" + auditValue(gone.title));
    redirect(res, "/admin/reports?id=" + std::to_string(id) + "&done=deleted");
  }

  struct UserForm {
    QString name, password;
    bool operatorRole = false;
    QMap<QString, QString> errors;
    QString formError;
  };

  static void checkPassword(QMap<QString, QString> &errors, const std::string &password) {
    if (password.size() < 8)
      errors[QStringLiteral("password")] = QStringLiteral("At least 8 characters.");
    else if (password.size() > 4096)
      errors[QStringLiteral("password")] = QStringLiteral("At most 4096 bytes.");
  }

  void usersPage(httplib::Response &res, int status, const UserForm &form, const QString &notice,
                 const Sessions::Session &s) {
    QString rows;
    for (const UserRecord &u : options.users->users()) {
      const std::string &n = u.name;
      const QString name = escaped(fromStd(n));
      const bool op = u.isOperator, off = u.disabled;
      const bool self = n == s.user;
      auto action = [&](const char *path, const char *field, const char *value, const QString &label, const char *cls) {
        return QStringLiteral("<form method=\"post\" action=\"/admin/users/%1\">%2<input type=\"hidden\" "
                              "name=\"name\" value=\"%3\"><input type=\"hidden\" name=\"%4\" value=\"%5\">"
                              "<button type=\"submit\"%6>%7</button></form>")
            .arg(QLatin1StringView(path), csrfField(s), name, QLatin1StringView(field), QLatin1StringView(value),
                 *cls ? QStringLiteral(" class=\"%1\"").arg(QLatin1StringView(cls)) : QString(), label);
      };
      rows += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td class=\"row-actions\">")
                  .arg(name, op ? QStringLiteral("operator") : QStringLiteral("user"),
                       off ? QStringLiteral("disabled") : QStringLiteral("active"));
      if (!self) {
        rows += action("role", "operator", op ? "0" : "1",
                       op ? QStringLiteral("Make plain user") : QStringLiteral("Make operator"), "");
        rows += action("status", "disabled", off ? "0" : "1",
                       off ? QStringLiteral("Enable") : QStringLiteral("Disable"), off ? "" : "danger");
      }
      rows += QStringLiteral("<form method=\"post\" action=\"/admin/users/password\">%1<input type=\"hidden\" "
                             "name=\"name\" value=\"%2\"><input type=\"password\" name=\"password\" "
                             "autocomplete=\"new-password\" maxlength=\"4096\" placeholder=\"New password\" "
                             "aria-label=\"New password for %2\"><button type=\"submit\">Reset password</button>"
                             "</form></td></tr>")
                  .arg(csrfField(s), name);
    }
    html(res, status, QStringLiteral("Users"),
         QStringLiteral("<p class=\"crumbs\"><a href=\"/admin/\">Regions</a> · Users</p>%1"
                        "<section class=\"card\"><h2>New user</h2>%2<form method=\"post\" action=\"/admin/users/add\" "
                        "class=\"fields narrow-form\">%3<label>User name<input name=\"name\" maxlength=\"64\" "
                        "value=\"%4\" autocomplete=\"off\">%5</label><label>Password<input name=\"password\" "
                        "type=\"password\" maxlength=\"4096\" autocomplete=\"new-password\">%6</label>"
                        "<label class=\"check\"><input type=\"checkbox\" name=\"operator\" value=\"1\"%7> May publish "
                        "(operator)</label><div class=\"actions\"><button type=\"submit\">Add user</button></div>"
                        "</form></section><section class=\"card\"><h1>Users</h1><table><thead><tr><th>Name</th>"
                        "<th>Role</th><th>Status</th><th></th></tr></thead><tbody>%8</tbody></table></section>")
             .arg(notice.isEmpty() ? QString() : QStringLiteral("<p class=\"notice\">%1</p>").arg(escaped(notice)),
                  form.formError.isEmpty() ? QString()
                                           : QStringLiteral("<p class=\"error\">%1</p>").arg(escaped(form.formError)),
                  csrfField(s), escaped(form.name), errorOf(form.errors, "name"), errorOf(form.errors, "password"),
                  form.operatorRole ? QStringLiteral(" checked") : QString(), rows),
         &s);
  }

  void showUsers(const httplib::Request &req, httplib::Response &res, const Sessions::Session &s) {
    static const QMap<QString, QString> notices = {{QStringLiteral("added"), QStringLiteral("User added.")},
                                                   {QStringLiteral("password"), QStringLiteral("Password reset.")},
                                                   {QStringLiteral("role"), QStringLiteral("Role changed.")},
                                                   {QStringLiteral("status"), QStringLiteral("Status changed.")}};
    usersPage(res, 200, UserForm{}, notices.value(param(req, "done")), s);
  }

  bool knownUser(const std::string &name) { return options.users->user(name).has_value(); }

  // An enabled operator: disabling an account takes its sessions' rights at once.
  bool isOperator(const std::string &name) {
    const auto u = options.users->user(name);
    return u && u->isOperator && !u->disabled;
  }

  void changeUser(const httplib::Request &req, httplib::Response &res, const Sessions::Session &s,
                  const std::string &what) {
    UserForm form;
    const std::string name = req.get_param_value_count("name") == 1 ? req.get_param_value("name") : std::string();
    const std::string password = req.get_param_value("password");
    form.name = fromStd(name);
    form.operatorRole = req.get_param_value("operator") == "1";
    std::string why;
    auto fail = [&](int status) { return usersPage(res, status, form, QString(), s); };
    if (what == "add") {
      if (!validUserName(name))
        form.errors[QStringLiteral("name")] =
            QStringLiteral("1 to 64 characters, no colon, no control characters, no blank at either end.");
      else if (knownUser(name))
        form.errors[QStringLiteral("name")] = QStringLiteral("This name is taken.");
      checkPassword(form.errors, password);
      if (!form.errors.isEmpty()) {
        form.formError = QStringLiteral("Please mend the fields marked below.");
        return fail(400);
      }
      if (!options.users->addUser(name, password, &why) ||
          !options.users->setOperator(name, form.operatorRole, &why)) {
        form.formError = fromStd(why);
        return fail(500);
      }
      audit(s.user, "action=user.add name=" + auditValue(form.name) + " operator=" + (form.operatorRole ? "1" : "0"));
      return redirect(res, "/admin/users?done=added");
    }
    form.name.clear();
    form.operatorRole = false;
    if (!knownUser(name)) {
      form.formError = QStringLiteral("No such user.");
      return fail(404);
    }
    if (what == "password") {
      QMap<QString, QString> errors;
      checkPassword(errors, password);
      if (!errors.isEmpty()) {
        form.formError = QStringLiteral("The new password for %1: %2").arg(fromStd(name), errors.first());
        return fail(400);
      }
      if (!options.users->addUser(name, password, &why)) {
        form.formError = fromStd(why);
        return fail(500);
      }
      audit(s.user, "action=user.password name=" + auditValue(fromStd(name)));
      return redirect(res, "/admin/users?done=password");
    }
    // Nobody takes away their own way in.
    if (name == s.user) {
      form.formError = QStringLiteral("You cannot change your own role or disable yourself.");
      return fail(403);
    }
    const std::string flag = req.get_param_value(what == "role" ? "operator" : "disabled");
    if (flag != "0" && flag != "1") {
      form.formError = QStringLiteral("Bad request.");
      return fail(400);
    }
    if (!(what == "role" ? options.users->setOperator(name, flag == "1", &why)
                         : options.users->setDisabled(name, flag == "1", &why))) {
      form.formError = fromStd(why);
      return fail(500);
    }
    audit(s.user, what == "role" ? "action=user.role name=" + auditValue(fromStd(name)) + " operator=" + flag
                                 : std::string(flag == "1" ? "action=user.disable" : "action=user.enable") +
                                       " name=" + auditValue(fromStd(name)));
    redirect(res, "/admin/users?done=" + what);
  }
};

AdminSite::AdminSite(AdminOptions options) : d(std::make_unique<Impl>(std::move(options))) {}
AdminSite::~AdminSite() = default;

bool AdminSite::isAdminPath(const std::string &path) { return path == "/admin" || path.rfind("/admin/", 0) == 0; }

bool AdminSite::mayUpload(const std::string &head) {
  const auto sp = head.find(' ');
  if (sp == std::string::npos || head.compare(0, sp, "POST") != 0)
    return false;
  const auto end = head.find_first_of("? \r\n", sp + 1);
  // Decoded as the library decodes it for routing.
  if (httplib::detail::decode_url(head.substr(sp + 1, end - sp - 1), false) != ReportSavePath)
    return false;
  httplib::Request req;
  std::string cookies;
  for (std::size_t pos = head.find('\n'); pos != std::string::npos && pos + 1 < head.size();) {
    const auto next = head.find('\n', pos + 1);
    const std::string line = head.substr(pos + 1, (next == std::string::npos ? head.size() : next) - pos - 1);
    const auto colon = line.find(':');
    if (colon == 6 && QString::fromStdString(line.substr(0, 6)).compare(u"Cookie", Qt::CaseInsensitive) == 0) {
      const auto first = line.find_first_not_of(" \t", colon + 1);
      const auto last = line.find_last_not_of(" \t\r");
      if (first != std::string::npos && last >= first)
        cookies += (cookies.empty() ? "" : "; ") + line.substr(first, last - first + 1);
    }
    pos = next;
  }
  req.headers.emplace("Cookie", cookies);
  const auto session = d->sessions.find(cookieValue(req, CookieName));
  return session && d->isOperator(session->user);
}

bool AdminSite::isSignIn(const std::string &method, const std::string &path) {
  return method == "POST" && path == "/admin/signin";
}

void AdminSite::serve(const httplib::Request &req, httplib::Response &res, LoginAdmission admission) {
  const std::string &path = req.path;
  const bool post = req.method == "POST";
  if (path == "/admin/admin.css" || path == "/admin/map.js") {
    Impl::security(res);
    res.set_header("Cache-Control", "max-age=300");
    if (path == "/admin/admin.css")
      res.set_content(assets::css(), "text/css; charset=utf-8");
    else
      res.set_content(assets::mapScript(), "text/javascript; charset=utf-8");
    return;
  }
  if (path == "/admin/signin") {
    if (post)
      return d->signIn(req, res, admission);
    return d->signInPage(req, res, 200, QString(), QString());
  }
  const auto session = d->sessions.find(cookieValue(req, CookieName));
  if (!session) {
    if (!post)
      return d->redirect(res, "/admin/signin");
    return d->refuse(res, 403, QStringLiteral("Please sign in first."), nullptr);
  }
  // The role and the account's status are read again on every request: taking either away takes
  // effect at once.
  if (!d->isOperator(session->user))
    return d->refuse(res, 403, QStringLiteral("This account may not publish."), nullptr);
  if (post &&
      (req.get_param_value_count("csrf") != 1 || !Sessions::sameToken(req.get_param_value("csrf"), session->csrf)))
    return d->refuse(res, 403, QStringLiteral("This form has expired. Reload the page and try again."), &*session);
  if (post && path == "/admin/signout") {
    d->sessions.end(session->id);
    d->audit(session->user, "action=signout");
    res.set_header("Set-Cookie", d->cookie(req, "", true));
    return d->redirect(res, "/admin/signin");
  }
  if (!post && (path == "/admin" || path == "/admin/"))
    return d->regionsPage(res, *session);
  if (!post && path == "/admin/region")
    return d->showRegion(req, res, *session);
  if (post && path == "/admin/hotbite/save")
    return d->saveBite(req, res, *session);
  if (post && path == "/admin/hotbite/delete")
    return d->deleteBite(req, res, *session);
  if (!post && path == "/admin/users")
    return d->showUsers(req, res, *session);
  if (post && (path == "/admin/users/add" || path == "/admin/users/password" || path == "/admin/users/role" ||
               path == "/admin/users/status"))
    return d->changeUser(req, res, *session, path.substr(std::string("/admin/users/").size()));
  if (!post && path == "/admin/buoys")
    return d->showBuoys(req, res, *session);
  if (post && path == "/admin/buoy/save")
    return d->saveBuoy(req, res, *session);
  if (post && path == "/admin/buoy/delete")
    return d->deleteBuoy(req, res, *session);
  if (!post && path == "/admin/reports")
    return d->showReports(req, res, *session);
  if (post && path == ReportSavePath)
    return d->saveReport(req, res, *session);
  if (post && path == "/admin/report/delete")
    return d->deleteReport(req, res, *session);
  d->html(res, 404, QStringLiteral("Not found"), QStringLiteral("<section class=\"card\"><h1>Not found</h1></section>"),
          &*session);
}

} // namespace fishchart::service::admin
