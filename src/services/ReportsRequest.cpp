#include "ReportsRequest.h"

#include "Paths.h"

QString ReportsRequest::address() const { return Paths::REPORTS_REQUEST_PAGE(); }

QString ReportsRequest::storeFileName() const { return Paths::OFFLINE_REPORTS_SERVICE_FILENAME; }
