# Sources of src/tools, listed by name: a file missing here fails the build instead of vanishing.
list(APPEND COMPONENT_SOURCES
  ${CMAKE_SOURCE_DIR}/src/tools/AnimationPlayer.cpp
  ${CMAKE_SOURCE_DIR}/src/tools/AnimationPlayer.h
  ${CMAKE_SOURCE_DIR}/src/tools/AnimationView.cpp
  ${CMAKE_SOURCE_DIR}/src/tools/AnimationView.h
  ${CMAKE_SOURCE_DIR}/src/tools/ChartTool.cpp
  ${CMAKE_SOURCE_DIR}/src/tools/ChartTool.h
  ${CMAKE_SOURCE_DIR}/src/tools/GpxReader.cpp
  ${CMAKE_SOURCE_DIR}/src/tools/GpxReader.h
  ${CMAKE_SOURCE_DIR}/src/tools/Help.cpp
  ${CMAKE_SOURCE_DIR}/src/tools/Help.h
  ${CMAKE_SOURCE_DIR}/src/tools/Print.cpp
  ${CMAKE_SOURCE_DIR}/src/tools/Print.h
  ${CMAKE_SOURCE_DIR}/src/tools/RangeAndBearing.cpp
  ${CMAKE_SOURCE_DIR}/src/tools/RangeAndBearing.h
  ${CMAKE_SOURCE_DIR}/src/tools/RouteGpx.cpp
  ${CMAKE_SOURCE_DIR}/src/tools/RouteGpx.h
  ${CMAKE_SOURCE_DIR}/src/tools/Tool.h
  ${CMAKE_SOURCE_DIR}/src/tools/ToolsMenu.cpp
  ${CMAKE_SOURCE_DIR}/src/tools/ToolsMenu.h
  ${CMAKE_SOURCE_DIR}/src/tools/TraceRouteReport.cpp
  ${CMAKE_SOURCE_DIR}/src/tools/TraceRouteReport.h
  ${CMAKE_SOURCE_DIR}/src/tools/TraceTools.cpp
  ${CMAKE_SOURCE_DIR}/src/tools/TraceTools.h
)
