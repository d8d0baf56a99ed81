#pragma once

#include <fishchart/tides/Astronomy.h>

#include <QString>

#include <vector>

namespace fishchart::tides {

// One harmonic constituent: its equilibrium argument V (a sum of multiples
// of T, s, h, p and p1 plus a constant), its nodal phase u (multiples of
// xi, nu, nu', 2nu'', R and Q) and its node factor f. Compound (shallow
// water) constituents are sums of the basic ones they are named after.
class Constituent {
public:
  enum class Node { One, O1, K1, M2, K2, J1, OO1, Mm, Mf, M3, L2, M1 };
  struct Argument {
    int T = 0, s = 0, h = 0, p = 0, p1 = 0;
    double constant = 0;
  };
  struct Phase {
    int xi = 0, nu = 0, nuP = 0, nuPP2 = 0, R = 0, Q = 0;
  };
  struct Part {
    const Constituent *basic;
    int times;
  };

  Constituent(QString name, Argument v, Phase u, Node f);
  Constituent(QString name, std::vector<Part> parts);

  const QString &name() const { return m_name; }
  double speed() const;                        // degrees an hour
  double argument(const Astronomy &a) const;   // V, degrees
  double nodalPhase(const Astronomy &a) const; // u, degrees
  double nodeFactor(const Astronomy &a) const; // f

  // The constituents this predictor knows; null for any other name.
  static const Constituent *find(const QString &name);
  static const std::vector<const Constituent *> &all();

private:
  QString m_name;
  Argument m_v;
  Phase m_u;
  Node m_f = Node::One;
  std::vector<Part> m_parts;
};

} // namespace fishchart::tides
