#pragma once

#include "SecondaryRequest.h"

// The region's written fishing reports, fetched right after the tides (or
// read from the store offline). On loaded() the written-reports view fills
// itself from MapXml.
//
// Ownership: a new shared instance (inst) per chart load, a child of the
// chart screen's root container.
class ReportsRequest : public RegionDocumentRequest {
  Q_OBJECT
public:
  static inline QPointer<ReportsRequest> inst;
  static inline const QString LOADING_LABEL = QStringLiteral("Loading Fishing Reports");

  using RegionDocumentRequest::RegionDocumentRequest;

protected:
  QString address() const override;
  QString storeFileName() const override;
  QString barLabel() const override { return LOADING_LABEL; }
  const DocumentKind &documentKind() const override { return DocumentKind::reports(); }
  QString logName() const override { return QStringLiteral("ReportsRequest::"); }
};
