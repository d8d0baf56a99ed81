# Sources of src/chart, listed by name: a file missing here fails the build instead of vanishing.
list(APPEND COMPONENT_SOURCES
  ${CMAKE_SOURCE_DIR}/src/chart/ChartBitmapCache.cpp
  ${CMAKE_SOURCE_DIR}/src/chart/ChartBitmapCache.h
  ${CMAKE_SOURCE_DIR}/src/chart/ChartSnapshot.cpp
  ${CMAKE_SOURCE_DIR}/src/chart/ChartSnapshot.h
  ${CMAKE_SOURCE_DIR}/src/chart/Common.cpp
  ${CMAKE_SOURCE_DIR}/src/chart/Common.h
  ${CMAKE_SOURCE_DIR}/src/chart/CoordinateLabels.cpp
  ${CMAKE_SOURCE_DIR}/src/chart/CoordinateLabels.h
  ${CMAKE_SOURCE_DIR}/src/chart/GridLines.cpp
  ${CMAKE_SOURCE_DIR}/src/chart/GridLines.h
  ${CMAKE_SOURCE_DIR}/src/chart/LatLangLabel.cpp
  ${CMAKE_SOURCE_DIR}/src/chart/LatLangLabel.h
  ${CMAKE_SOURCE_DIR}/src/chart/ManageLayer.cpp
  ${CMAKE_SOURCE_DIR}/src/chart/ManageLayer.h
  ${CMAKE_SOURCE_DIR}/src/chart/MapArea.cpp
  ${CMAKE_SOURCE_DIR}/src/chart/MapArea.h
  ${CMAKE_SOURCE_DIR}/src/chart/MapAreaVO.cpp
  ${CMAKE_SOURCE_DIR}/src/chart/MapAreaVO.h
  ${CMAKE_SOURCE_DIR}/src/chart/MapHeader.cpp
  ${CMAKE_SOURCE_DIR}/src/chart/MapHeader.h
  ${CMAKE_SOURCE_DIR}/src/chart/PointerPosition.cpp
  ${CMAKE_SOURCE_DIR}/src/chart/PointerPosition.h
  ${CMAKE_SOURCE_DIR}/src/chart/ZoomMap.cpp
  ${CMAKE_SOURCE_DIR}/src/chart/ZoomMap.h
)
