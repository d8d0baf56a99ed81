# Sources of src/reports, listed by name: a file missing here fails the build instead of vanishing.
list(APPEND COMPONENT_SOURCES
  ${CMAKE_SOURCE_DIR}/src/reports/HoteByteReport.cpp
  ${CMAKE_SOURCE_DIR}/src/reports/HoteByteReport.h
)
