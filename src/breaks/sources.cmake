# Sources of src/breaks, listed by name: a file missing here fails the build instead of vanishing.
# The detector and its types are the library fishchart_fronts (fronts.cmake).
list(APPEND COMPONENT_SOURCES
  ${CMAKE_SOURCE_DIR}/src/breaks/BreaksFile.cpp
  ${CMAKE_SOURCE_DIR}/src/breaks/BreaksLayer.cpp
  ${CMAKE_SOURCE_DIR}/src/breaks/BreaksLayer.h
  ${CMAKE_SOURCE_DIR}/src/breaks/BreaksFile.h
  ${CMAKE_SOURCE_DIR}/src/breaks/BreaksStore.cpp
  ${CMAKE_SOURCE_DIR}/src/breaks/BreaksStore.h
  ${CMAKE_SOURCE_DIR}/src/breaks/SstDecode.cpp
  ${CMAKE_SOURCE_DIR}/src/breaks/SstDecode.h
)
