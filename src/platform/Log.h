#pragma once

#include <QLoggingCategory>

// One category per source folder (fishchart.platform, fishchart.shell, ...),
// so a run can switch one area's diagnostics on alone; the messages are the
// diagnostic lines ("Class::step::detail").
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)
Q_DECLARE_LOGGING_CATEGORY(lcShell)
Q_DECLARE_LOGGING_CATEGORY(lcServices)
Q_DECLARE_LOGGING_CATEGORY(lcLogin)
Q_DECLARE_LOGGING_CATEGORY(lcChart)
Q_DECLARE_LOGGING_CATEGORY(lcOverlays)
Q_DECLARE_LOGGING_CATEGORY(lcLayers)
Q_DECLARE_LOGGING_CATEGORY(lcReports)
Q_DECLARE_LOGGING_CATEGORY(lcWidgets)
Q_DECLARE_LOGGING_CATEGORY(lcApp)
