/*
 * Defines the logging categories that the header declares, once for the whole program; the string
 * is the name that filter rules such as fishchart.chart.debug=false match.
 */
#include "Log.h"

Q_LOGGING_CATEGORY(lcPlatform, "fishchart.platform")
Q_LOGGING_CATEGORY(lcShell, "fishchart.shell")
Q_LOGGING_CATEGORY(lcServices, "fishchart.services")
Q_LOGGING_CATEGORY(lcLogin, "fishchart.login")
Q_LOGGING_CATEGORY(lcChart, "fishchart.chart")
Q_LOGGING_CATEGORY(lcOverlays, "fishchart.overlays")
Q_LOGGING_CATEGORY(lcLayers, "fishchart.layers")
Q_LOGGING_CATEGORY(lcReports, "fishchart.reports")
Q_LOGGING_CATEGORY(lcWidgets, "fishchart.widgets")
Q_LOGGING_CATEGORY(lcApp, "fishchart.app")
