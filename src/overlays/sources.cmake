# Sources of src/overlays, listed by name: a file missing here fails the build instead of vanishing.
list(APPEND COMPONENT_SOURCES
  ${CMAKE_SOURCE_DIR}/src/overlays/BuoysLocation.cpp
  ${CMAKE_SOURCE_DIR}/src/overlays/BuoysLocation.h
  ${CMAKE_SOURCE_DIR}/src/overlays/BuoysVO.cpp
  ${CMAKE_SOURCE_DIR}/src/overlays/BuoysVO.h
  ${CMAKE_SOURCE_DIR}/src/overlays/BythemetryLocation.cpp
  ${CMAKE_SOURCE_DIR}/src/overlays/BythemetryLocation.h
  ${CMAKE_SOURCE_DIR}/src/overlays/BythemetryVO.cpp
  ${CMAKE_SOURCE_DIR}/src/overlays/BythemetryVO.h
  ${CMAKE_SOURCE_DIR}/src/overlays/ChartOverlays.cpp
  ${CMAKE_SOURCE_DIR}/src/overlays/ChartOverlays.h
  ${CMAKE_SOURCE_DIR}/src/overlays/HotByteLocation.cpp
  ${CMAKE_SOURCE_DIR}/src/overlays/HotByteLocation.h
  ${CMAKE_SOURCE_DIR}/src/overlays/HotByteVO.cpp
  ${CMAKE_SOURCE_DIR}/src/overlays/HotByteVO.h
  ${CMAKE_SOURCE_DIR}/src/overlays/OverlayStyle.cpp
  ${CMAKE_SOURCE_DIR}/src/overlays/OverlayStyle.h
)
