#include "TideDataRequest.h"

#include "Paths.h"

QString TideDataRequest::address() const { return Paths::TIDEDATA_REQUEST_PAGE(); }

QString TideDataRequest::storeFileName() const { return Paths::OFFLINE_TIDEDATA_SERVICE_FILENAME; }
