# Sources of src/gps, listed by name: a file missing here fails the build instead of vanishing.
list(APPEND COMPONENT_SOURCES
  ${CMAKE_SOURCE_DIR}/src/gps/GPSLocation.cpp
  ${CMAKE_SOURCE_DIR}/src/gps/GPSLocation.h
  ${CMAKE_SOURCE_DIR}/src/gps/GroundTrack.cpp
  ${CMAKE_SOURCE_DIR}/src/gps/GroundTrack.h
  ${CMAKE_SOURCE_DIR}/src/gps/LinkSources.cpp
  ${CMAKE_SOURCE_DIR}/src/gps/LinkSources.h
  ${CMAKE_SOURCE_DIR}/src/gps/NmeaFileSource.cpp
  ${CMAKE_SOURCE_DIR}/src/gps/NmeaFileSource.h
  ${CMAKE_SOURCE_DIR}/src/gps/PositionSource.cpp
  ${CMAKE_SOURCE_DIR}/src/gps/PositionSource.h
  ${CMAKE_SOURCE_DIR}/src/gps/PositionSourceAddress.cpp
  ${CMAKE_SOURCE_DIR}/src/gps/PositionSourceAddress.h
  ${CMAKE_SOURCE_DIR}/src/gps/PositionSources.cpp
  ${CMAKE_SOURCE_DIR}/src/gps/PositionSources.h
)
