#pragma once

#include "SecondaryRequest.h"

// The region's tide document for the tide graph, fetched after each chart
// load (or read from the store offline). The graph reads MapXml when it is
// made on loaded(), and clears it once drawn.
//
// Ownership: a new shared instance (inst) per chart load, a child of the
// chart screen's root container.
class TideDataRequest : public RegionDocumentRequest {
  Q_OBJECT
public:
  static inline QPointer<TideDataRequest> inst;
  static inline const QString LOADING_LABEL = QStringLiteral("Loading Tide Data");

  using RegionDocumentRequest::RegionDocumentRequest;

protected:
  QString address() const override;
  QString storeFileName() const override;
  QString barLabel() const override { return LOADING_LABEL; }
  const DocumentKind &documentKind() const override { return DocumentKind::tideData(); }
  QString logName() const override { return QStringLiteral("TideDataRequest::"); }
};
