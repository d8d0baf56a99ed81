# Sources of src/reports, listed by name: a file missing here fails the build instead of vanishing.
list(APPEND COMPONENT_SOURCES
  ${CMAKE_SOURCE_DIR}/src/reports/ArcGraph.cpp
  ${CMAKE_SOURCE_DIR}/src/reports/ArcGraph.h
  ${CMAKE_SOURCE_DIR}/src/reports/BuoysReport.cpp
  ${CMAKE_SOURCE_DIR}/src/reports/BuoysReport.h
  ${CMAKE_SOURCE_DIR}/src/reports/DayLight.cpp
  ${CMAKE_SOURCE_DIR}/src/reports/DayLight.h
  ${CMAKE_SOURCE_DIR}/src/reports/HoteByteReport.cpp
  ${CMAKE_SOURCE_DIR}/src/reports/HoteByteReport.h
  ${CMAKE_SOURCE_DIR}/src/reports/MoonPhase.cpp
  ${CMAKE_SOURCE_DIR}/src/reports/MoonPhase.h
  ${CMAKE_SOURCE_DIR}/src/reports/NightMode.cpp
  ${CMAKE_SOURCE_DIR}/src/reports/NightMode.h
  ${CMAKE_SOURCE_DIR}/src/reports/ReportPanel.cpp
  ${CMAKE_SOURCE_DIR}/src/reports/ReportPanel.h
  ${CMAKE_SOURCE_DIR}/src/reports/StepScroller.cpp
  ${CMAKE_SOURCE_DIR}/src/reports/StepScroller.h
  ${CMAKE_SOURCE_DIR}/src/reports/SunMoon.cpp
  ${CMAKE_SOURCE_DIR}/src/reports/SunMoon.h
  ${CMAKE_SOURCE_DIR}/src/reports/TideReadings.cpp
  ${CMAKE_SOURCE_DIR}/src/reports/TideReadings.h
  ${CMAKE_SOURCE_DIR}/src/reports/WelCome.cpp
  ${CMAKE_SOURCE_DIR}/src/reports/WelCome.h
  ${CMAKE_SOURCE_DIR}/src/reports/WrittenReports.cpp
  ${CMAKE_SOURCE_DIR}/src/reports/WrittenReports.h
)
