#pragma once

#include <QDomDocument>
#include <QString>
#include <QStringList>

// What one request family expects of a reply before it is used or stored:
// the name of the root element and the elements its screen reads, each a
// path of element names below the root that must lead to at least one
// element. An empty document, the service's error reply or a web page
// answered with 200 fails the check, so it takes the request's failure path
// and never replaces a good stored copy.
struct DocumentKind {
  QString name; // in diagnostic lines: "map-data document"
  QString root;
  QStringList needs;

  // Whether the document is of this kind; if not, why in *why.
  bool accepts(const QDomDocument &document, QString *why = nullptr) const;

  static const DocumentKind &mapData();
  static const DocumentKind &regionList();
  static const DocumentKind &tideData();
  static const DocumentKind &reports();
  static const DocumentKind &help();
  static const DocumentKind &configuration();
};
