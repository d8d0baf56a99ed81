# Sources of src/widgets, listed by name: a file missing here fails the build instead of vanishing.
list(APPEND COMPONENT_SOURCES
  ${CMAKE_SOURCE_DIR}/src/widgets/AlertBox.cpp
  ${CMAKE_SOURCE_DIR}/src/widgets/AlertBox.h
  ${CMAKE_SOURCE_DIR}/src/widgets/MyRadioButton.cpp
  ${CMAKE_SOURCE_DIR}/src/widgets/MyRadioButton.h
  ${CMAKE_SOURCE_DIR}/src/widgets/RectangleBox.cpp
  ${CMAKE_SOURCE_DIR}/src/widgets/RectangleBox.h
  ${CMAKE_SOURCE_DIR}/src/widgets/ScrollRange.h
  ${CMAKE_SOURCE_DIR}/src/widgets/SwipeScrollbar.cpp
  ${CMAKE_SOURCE_DIR}/src/widgets/SwipeScrollbar.h
)
