#include <fishchart/tides/Constituent.h>

#include <cmath>
#include <map>
#include <memory>
#include <numbers>

namespace fishchart::tides {

namespace {

constexpr double DEG = std::numbers::pi / 180;
// Rates of T, s, h, p and p1 in degrees a mean solar hour.
constexpr double RATE_T = 15.0, RATE_S = 0.5490165, RATE_H = 0.0410686, RATE_P = 0.0046418, RATE_P1 = 0.0000020;

double nodeFactor(Constituent::Node node, const Astronomy &a) {
  const double I = a.I * DEG, nu = a.nu * DEG;
  const double sinI = std::sin(I), cosHalf = std::cos(I / 2), sinHalf = std::sin(I / 2);
  using N = Constituent::Node;
  switch (node) {
  case N::One: return 1;
  case N::O1: return sinI * cosHalf * cosHalf / 0.3800;
  case N::K1:
    return std::sqrt(0.8965 * std::pow(std::sin(2 * I), 2) + 0.6001 * std::sin(2 * I) * std::cos(nu) + 0.1006);
  case N::M2: return std::pow(cosHalf, 4) / 0.9154;
  case N::K2: return std::sqrt(19.0444 * std::pow(sinI, 4) + 2.7702 * sinI * sinI * std::cos(2 * nu) + 0.0981);
  case N::J1: return std::sin(2 * I) / 0.7214;
  case N::OO1: return sinI * sinHalf * sinHalf / 0.0164;
  case N::Mm: return (2.0 / 3 - sinI * sinI) / 0.5021;
  case N::Mf: return sinI * sinI / 0.1578;
  case N::M3: return std::pow(cosHalf, 6) / 0.8758;
  case N::L2: return std::pow(cosHalf, 4) / 0.9154 * a.invRa;
  case N::M1: return sinI * cosHalf * cosHalf / 0.3800 * a.invQa;
  }
  return 1;
}

struct Table {
  std::map<QString, std::unique_ptr<Constituent>> byName;
  std::vector<const Constituent *> list;

  const Constituent *add(std::unique_ptr<Constituent> c) {
    const Constituent *raw = c.get();
    list.push_back(raw);
    byName.emplace(raw->name(), std::move(c));
    return raw;
  }
  const Constituent *basic(const char *name, Constituent::Argument v, Constituent::Phase u, Constituent::Node f) {
    return add(std::make_unique<Constituent>(QString::fromLatin1(name), v, u, f));
  }
  const Constituent *compound(const char *name, std::vector<Constituent::Part> parts) {
    return add(std::make_unique<Constituent>(QString::fromLatin1(name), std::move(parts)));
  }
};

const Table &table() {
  static const Table t = [] {
    Table t;
    using N = Constituent::Node;
    // name, V = (T, s, h, p, p1, constant), u = (xi, nu, nu', 2nu'', R, Q), f
    const auto *M2 = t.basic("M2", {2, -2, 2, 0, 0, 0}, {2, -2}, N::M2);
    const auto *S2 = t.basic("S2", {2, 0, 0, 0, 0, 0}, {}, N::One);
    const auto *N2 = t.basic("N2", {2, -3, 2, 1, 0, 0}, {2, -2}, N::M2);
    const auto *K1 = t.basic("K1", {1, 0, 1, 0, 0, -90}, {0, 0, -1}, N::K1);
    const auto *O1 = t.basic("O1", {1, -2, 1, 0, 0, 90}, {2, -1}, N::O1);
    t.basic("K2", {2, 0, 2, 0, 0, 0}, {0, 0, 0, -1}, N::K2);
    t.basic("P1", {1, 0, -1, 0, 0, 90}, {}, N::One);
    t.basic("Q1", {1, -3, 1, 1, 0, 90}, {2, -1}, N::O1);
    t.basic("2Q1", {1, -4, 1, 2, 0, 90}, {2, -1}, N::O1);
    t.basic("RHO1", {1, -3, 3, -1, 0, 90}, {2, -1}, N::O1);
    t.basic("J1", {1, 1, 1, -1, 0, -90}, {0, -1}, N::J1);
    t.basic("OO1", {1, 2, 1, 0, 0, -90}, {-2, -1}, N::OO1);
    t.basic("M1", {1, -1, 1, 1, 0, -90}, {1, -1, 0, 0, 0, 1}, N::M1);
    t.basic("S1", {1, 0, 0, 0, 0, 0}, {}, N::One);
    t.basic("2N2", {2, -4, 2, 2, 0, 0}, {2, -2}, N::M2);
    t.basic("NU2", {2, -3, 4, -1, 0, 0}, {2, -2}, N::M2);
    t.basic("MU2", {2, -4, 4, 0, 0, 0}, {2, -2}, N::M2);
    t.basic("LDA2", {2, -1, 0, 1, 0, 180}, {2, -2}, N::M2);
    t.basic("L2", {2, -1, 2, -1, 0, 180}, {2, -2, 0, 0, -1}, N::L2);
    t.basic("T2", {2, 0, -1, 0, 1, 0}, {}, N::One);
    t.basic("R2", {2, 0, 1, 0, -1, 180}, {}, N::One);
    t.basic("M3", {3, -3, 3, 0, 0, 0}, {3, -3}, N::M3);
    t.basic("S3", {3, 0, 0, 0, 0, 0}, {}, N::One);
    t.basic("S4", {4, 0, 0, 0, 0, 0}, {}, N::One);
    t.basic("S6", {6, 0, 0, 0, 0, 0}, {}, N::One);
    t.basic("MM", {0, 1, 0, -1, 0, 0}, {}, N::Mm);
    t.basic("MF", {0, 2, 0, 0, 0, 0}, {-2}, N::Mf);
    t.basic("SA", {0, 0, 1, 0, 0, 0}, {}, N::One);
    t.basic("SSA", {0, 0, 2, 0, 0, 0}, {}, N::One);
    t.compound("M4", {{M2, 2}});
    t.compound("M6", {{M2, 3}});
    t.compound("M8", {{M2, 4}});
    t.compound("MK3", {{M2, 1}, {K1, 1}});
    t.compound("2MK3", {{M2, 2}, {K1, -1}});
    t.compound("MO3", {{M2, 1}, {O1, 1}});
    t.compound("MN4", {{M2, 1}, {N2, 1}});
    t.compound("MS4", {{M2, 1}, {S2, 1}});
    t.compound("2MS6", {{M2, 2}, {S2, 1}});
    t.compound("2MN6", {{M2, 2}, {N2, 1}});
    t.compound("2SM2", {{S2, 2}, {M2, -1}});
    t.compound("MSF", {{S2, 1}, {M2, -1}});
    return t;
  }();
  return t;
}

} // namespace

Constituent::Constituent(QString name, Argument v, Phase u, Node f) : m_name(std::move(name)), m_v(v), m_u(u), m_f(f) {}

Constituent::Constituent(QString name, std::vector<Part> parts) : m_name(std::move(name)), m_parts(std::move(parts)) {}

double Constituent::speed() const {
  if (!m_parts.empty()) {
    double sum = 0;
    for (const Part &part : m_parts)
      sum += part.times * part.basic->speed();
    return sum;
  }
  return m_v.T * RATE_T + m_v.s * RATE_S + m_v.h * RATE_H + m_v.p * RATE_P + m_v.p1 * RATE_P1;
}

double Constituent::argument(const Astronomy &a) const {
  if (!m_parts.empty()) {
    double sum = 0;
    for (const Part &part : m_parts)
      sum += part.times * part.basic->argument(a);
    return sum;
  }
  return m_v.T * a.T + m_v.s * a.s + m_v.h * a.h + m_v.p * a.p + m_v.p1 * a.p1 + m_v.constant;
}

double Constituent::nodalPhase(const Astronomy &a) const {
  if (!m_parts.empty()) {
    double sum = 0;
    for (const Part &part : m_parts)
      sum += part.times * part.basic->nodalPhase(a);
    return sum;
  }
  return m_u.xi * a.xi + m_u.nu * a.nu + m_u.nuP * a.nuP + m_u.nuPP2 * a.nuPP2 + m_u.R * a.R + m_u.Q * a.Q;
}

double Constituent::nodeFactor(const Astronomy &a) const {
  if (!m_parts.empty()) {
    double product = 1;
    for (const Part &part : m_parts)
      product *= std::pow(part.basic->nodeFactor(a), std::abs(part.times));
    return product;
  }
  return tides::nodeFactor(m_f, a);
}

const Constituent *Constituent::find(const QString &name) {
  const auto &byName = table().byName;
  auto it = byName.find(name);
  return it == byName.end() ? nullptr : it->second.get();
}

const std::vector<const Constituent *> &Constituent::all() { return table().list; }

} // namespace fishchart::tides
