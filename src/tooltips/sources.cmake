# Sources of src/tooltips, listed by name: a file missing here fails the build instead of vanishing.
list(APPEND COMPONENT_SOURCES
  ${CMAKE_SOURCE_DIR}/src/tooltips/Tooltip.cpp
  ${CMAKE_SOURCE_DIR}/src/tooltips/Tooltip.h
  ${CMAKE_SOURCE_DIR}/src/tooltips/TooltipBuoys.cpp
  ${CMAKE_SOURCE_DIR}/src/tooltips/TooltipBuoys.h
  ${CMAKE_SOURCE_DIR}/src/tooltips/TooltipCard.cpp
  ${CMAKE_SOURCE_DIR}/src/tooltips/TooltipCard.h
  ${CMAKE_SOURCE_DIR}/src/tooltips/TooltipInitializer.cpp
  ${CMAKE_SOURCE_DIR}/src/tooltips/TooltipInitializer.h
  ${CMAKE_SOURCE_DIR}/src/tooltips/TooltipInitializerBuoys.cpp
  ${CMAKE_SOURCE_DIR}/src/tooltips/TooltipInitializerBuoys.h
)
