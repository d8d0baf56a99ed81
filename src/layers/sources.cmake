# Sources of src/layers, listed by name: a file missing here fails the build instead of vanishing.
list(APPEND COMPONENT_SOURCES
  ${CMAKE_SOURCE_DIR}/src/layers/DisplayOptions.cpp
  ${CMAKE_SOURCE_DIR}/src/layers/DisplayOptions.h
)
