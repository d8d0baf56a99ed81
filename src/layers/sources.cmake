# Sources of src/layers, listed by name: a file missing here fails the build instead of vanishing.
list(APPEND COMPONENT_SOURCES
  ${CMAKE_SOURCE_DIR}/src/layers/DateList.cpp
  ${CMAKE_SOURCE_DIR}/src/layers/DateList.h
  ${CMAKE_SOURCE_DIR}/src/layers/DateMenu.cpp
  ${CMAKE_SOURCE_DIR}/src/layers/DateMenu.h
  ${CMAKE_SOURCE_DIR}/src/layers/DateVO.cpp
  ${CMAKE_SOURCE_DIR}/src/layers/DateVO.h
  ${CMAKE_SOURCE_DIR}/src/layers/DatedLayers.cpp
  ${CMAKE_SOURCE_DIR}/src/layers/DatedLayers.h
  ${CMAKE_SOURCE_DIR}/src/layers/DisplayOptions.cpp
  ${CMAKE_SOURCE_DIR}/src/layers/DisplayOptions.h
  ${CMAKE_SOURCE_DIR}/src/layers/HoldToScroll.cpp
  ${CMAKE_SOURCE_DIR}/src/layers/HoldToScroll.h
  ${CMAKE_SOURCE_DIR}/src/layers/RightMenu.cpp
  ${CMAKE_SOURCE_DIR}/src/layers/RightMenu.h
  ${CMAKE_SOURCE_DIR}/src/layers/SlidingPanel.cpp
  ${CMAKE_SOURCE_DIR}/src/layers/SlidingPanel.h
  ${CMAKE_SOURCE_DIR}/src/layers/Temperature.cpp
  ${CMAKE_SOURCE_DIR}/src/layers/Temperature.h
  ${CMAKE_SOURCE_DIR}/src/layers/TemperaturePalette.cpp
  ${CMAKE_SOURCE_DIR}/src/layers/TemperaturePalette.h
  ${CMAKE_SOURCE_DIR}/src/layers/TopHeader.cpp
  ${CMAKE_SOURCE_DIR}/src/layers/TopHeader.h
)
