# Sources of src/login, listed by name: a file missing here fails the build instead of vanishing.
list(APPEND COMPONENT_SOURCES
  ${CMAKE_SOURCE_DIR}/src/login/CredentialStore.cpp
  ${CMAKE_SOURCE_DIR}/src/login/CredentialStore.h
  ${CMAKE_SOURCE_DIR}/src/login/DeviceServices.cpp
  ${CMAKE_SOURCE_DIR}/src/login/DeviceServices.h
  ${CMAKE_SOURCE_DIR}/src/login/LoginScreen.cpp
  ${CMAKE_SOURCE_DIR}/src/login/LoginScreen.h
  ${CMAKE_SOURCE_DIR}/src/login/Region.cpp
  ${CMAKE_SOURCE_DIR}/src/login/Region.h
  ${CMAKE_SOURCE_DIR}/src/login/RememberedLogin.cpp
  ${CMAKE_SOURCE_DIR}/src/login/RememberedLogin.h
  ${CMAKE_SOURCE_DIR}/src/login/ScrollingList.cpp
  ${CMAKE_SOURCE_DIR}/src/login/ScrollingList.h
)
