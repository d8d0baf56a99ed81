# Sources of src/catchlog, listed by name: a file missing here fails the build instead of vanishing.
list(APPEND COMPONENT_SOURCES
  ${CMAKE_SOURCE_DIR}/src/catchlog/Catch.cpp
  ${CMAKE_SOURCE_DIR}/src/catchlog/Catch.h
  ${CMAKE_SOURCE_DIR}/src/catchlog/CatchFile.cpp
  ${CMAKE_SOURCE_DIR}/src/catchlog/CatchFile.h
  ${CMAKE_SOURCE_DIR}/src/catchlog/CatchLog.cpp
  ${CMAKE_SOURCE_DIR}/src/catchlog/CatchLog.h
  ${CMAKE_SOURCE_DIR}/src/catchlog/CatchCsv.cpp
  ${CMAKE_SOURCE_DIR}/src/catchlog/CatchCsv.h
  ${CMAKE_SOURCE_DIR}/src/catchlog/CatchGpx.cpp
  ${CMAKE_SOURCE_DIR}/src/catchlog/CatchGpx.h
  ${CMAKE_SOURCE_DIR}/src/catchlog/CatchTransfer.cpp
  ${CMAKE_SOURCE_DIR}/src/catchlog/CatchTransfer.h
  ${CMAKE_SOURCE_DIR}/src/catchlog/SkyConditions.cpp
  ${CMAKE_SOURCE_DIR}/src/catchlog/SkyConditions.h
  ${CMAKE_SOURCE_DIR}/src/catchlog/TideConditions.cpp
  ${CMAKE_SOURCE_DIR}/src/catchlog/TideConditions.h
  ${CMAKE_SOURCE_DIR}/src/catchlog/ChartConditions.cpp
  ${CMAKE_SOURCE_DIR}/src/catchlog/ChartConditions.h
  ${CMAKE_SOURCE_DIR}/src/catchlog/SpotConditions.cpp
  ${CMAKE_SOURCE_DIR}/src/catchlog/SpotConditions.h
)
