# Sources of src/reports, listed by name: a file missing here fails the build instead of vanishing.
list(APPEND COMPONENT_SOURCES
  ${CMAKE_SOURCE_DIR}/src/reports/MoonPhase.cpp
  ${CMAKE_SOURCE_DIR}/src/reports/MoonPhase.h
  ${CMAKE_SOURCE_DIR}/src/reports/SunMoon.cpp
  ${CMAKE_SOURCE_DIR}/src/reports/SunMoon.h
)
