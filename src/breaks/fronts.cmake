# The temperature-break detector on its own (QtCore only: no chart, no widgets), shared by the
# app's breaks and the reference service's ingest. The root CMakeLists includes this file, as a
# build of the service alone has no src/.
add_library(fishchart_fronts STATIC
  ${CMAKE_SOURCE_DIR}/src/breaks/ChartScale.cpp
  ${CMAKE_SOURCE_DIR}/src/breaks/ChartScale.h
  ${CMAKE_SOURCE_DIR}/src/breaks/Front.h
  ${CMAKE_SOURCE_DIR}/src/breaks/FrontDetector.cpp
  ${CMAKE_SOURCE_DIR}/src/breaks/FrontDetector.h
  ${CMAKE_SOURCE_DIR}/src/breaks/TemperatureGrid.h)
target_include_directories(fishchart_fronts PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(fishchart_fronts PUBLIC Qt6::Core)
set_target_properties(fishchart_fronts PROPERTIES AUTOMOC OFF)
