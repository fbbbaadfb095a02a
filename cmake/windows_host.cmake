# The Windows host (host/) cross-built with mingw-w64 into build/windows, as its own CMake build
# with cmake/mingw-w64-x86_64.cmake. Left out, with a note, where the cross compiler is missing.
find_program(VELNOR_MINGW_CXX x86_64-w64-mingw32-g++-posix)
if(NOT VELNOR_MINGW_CXX)
  message(STATUS "mingw-w64 not found: velnor_windows.exe and its tests are left out (scripts/bootstrap installs it)")
  return()
endif()

include(ExternalProject)
set(VELNOR_WINDOWS_BUILD_DIR ${CMAKE_BINARY_DIR}/windows)
set(cross_args
  -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/mingw-w64-x86_64.cmake
  -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
  -DCMAKE_COMPILE_WARNING_AS_ERROR=${VELNOR_WERROR})
if(CMAKE_CXX_COMPILER_LAUNCHER)
  list(APPEND cross_args -DCMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER})
endif()
ExternalProject_Add(velnor_windows_cross
  SOURCE_DIR ${CMAKE_SOURCE_DIR}/host
  BINARY_DIR ${VELNOR_WINDOWS_BUILD_DIR}
  CMAKE_ARGS ${cross_args}
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  BUILD_BYPRODUCTS ${VELNOR_WINDOWS_BUILD_DIR}/bin/velnor_windows.exe)
