# The Windows console program, cross-compiled with mingw-w64, and its tests under Wine: the
# unit and whole-program tests as Windows programs, the end-to-end tests in tmux by a build of
# the host's own tools (rs422sim and the tmux harness) beside this one.

file(GLOB RS422_WINDOWS_SOURCES CONFIGURE_DEPENDS src/platform/windows/*.cpp)
list(REMOVE_ITEM RS422_WINDOWS_SOURCES ${RS422_USER_FILES})
add_library(rs422_windows STATIC ${RS422_WINDOWS_SOURCES})
# The registry (advapi32) and the device manager (setupapi) for --list; timers (winmm); the
# command line in UTF-16 (shell32).
target_link_libraries(rs422_windows PUBLIC rs422_platform winmm setupapi advapi32 shell32)

include(cmake/windows_package.cmake)

add_executable(rs422test src/app/main_windows.cpp)
target_link_libraries(rs422test PRIVATE rs422_app rs422_windows)
rs422_windows_program(rs422test "${PROJECT_DESCRIPTION}")
rs422_windows_program(rs422report "Exchange logs of rs422test as one HTML report")
# rs422report carries dygraphs inside it: its notice, the bundled module loader's included.
install(FILES ${RS422_DYGRAPHS_NOTICE} DESTINATION . RENAME dygraphs-LICENSE.txt)

if(NOT BUILD_TESTING)
  return()
endif()

# GoogleTest from Debian's sources, built for Windows.
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

find_program(RS422_WINE NAMES wine wine64 PATHS /usr/lib/wine REQUIRED)
find_program(RS422_WINESERVER NAMES wineserver PATHS /usr/lib/wine REQUIRED)
set(RS422_WINE_PREFIX ${CMAKE_BINARY_DIR}/wineprefix)
set(RS422_WINE_COM1 ${CMAKE_BINARY_DIR}/wine-com1)
set(RS422_WINE_COM12 ${CMAKE_BINARY_DIR}/wine-com12)
# No Mono or Gecko installer prompts, no debug chatter.
set(CMAKE_CROSSCOMPILING_EMULATOR
    env WINEPREFIX=${RS422_WINE_PREFIX} WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
    ${RS422_WINE})
add_custom_command(
  OUTPUT ${RS422_WINE_PREFIX}/rs422-ports.stamp
  COMMAND ${CMAKE_COMMAND} -DWINE=${RS422_WINE} -DWINESERVER=${RS422_WINESERVER}
          -DPREFIX=${RS422_WINE_PREFIX} -DCOM1=${RS422_WINE_COM1} -DCOM12=${RS422_WINE_COM12}
          -DSTAMP=${RS422_WINE_PREFIX}/rs422-ports.stamp -P ${CMAKE_SOURCE_DIR}/cmake/wine_prefix.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/cmake/wine_prefix.cmake
  COMMENT "Making the Wine prefix for the tests")
add_custom_target(rs422_wine_prefix ALL DEPENDS ${RS422_WINE_PREFIX}/rs422-ports.stamp)

enable_testing()
include(GoogleTest)

file(GLOB RS422_TEST_SUPPORT CONFIGURE_DEPENDS tests/support/*.cpp)
list(FILTER RS422_TEST_SUPPORT EXCLUDE REGEX "/(simulator_process|program_on_pty|child_process|devtools_browser)\\.cpp$")
add_library(rs422_test_support STATIC ${RS422_TEST_SUPPORT})
target_include_directories(rs422_test_support PUBLIC tests)
target_link_libraries(rs422_test_support PUBLIC rs422_core gtest)

# The tests of the termios port and its settings, the POSIX terminal and its pacing by the
# terminal's answer, the sysfs device list, the simulator on its pseudo-terminal, and the
# record files on /dev/full and symlinks stay with the POSIX build.
file(GLOB RS422_UNIT_TESTS CONFIGURE_DEPENDS tests/unit/*.cpp tests/windows/*.cpp)
list(FILTER RS422_UNIT_TESTS EXCLUDE REGEX
     "/(posix_serial_port|port_settings|serial_device_list|system_clock|config_file|record_files|sim_[a-z_]+|answer_pacing|terminal|terminal_(colours|glyphs|keys|key_decoder|renderer|settings))_test\\.cpp$")
add_executable(unit_tests ${RS422_UNIT_TESTS})
# version: the version resource of rs422test.exe, read back beside the tests.
target_link_libraries(unit_tests PRIVATE rs422_test_support rs422_report rs422_windows gtest_main
                      version)
add_dependencies(unit_tests rs422_wine_prefix rs422test)
gtest_discover_tests(unit_tests DISCOVERY_TIMEOUT 120)

file(GLOB RS422_PROGRAM_TESTS CONFIGURE_DEPENDS tests/program/*.cpp)
add_executable(program_tests ${RS422_PROGRAM_TESTS})
target_link_libraries(program_tests PRIVATE rs422_test_support gtest_main)
add_dependencies(program_tests rs422_wine_prefix)
gtest_discover_tests(program_tests DISCOVERY_TIMEOUT 120)

# The end-to-end tests: the host's rs422sim and tmux harness drive rs422test.exe under Wine.
include(ExternalProject)
ExternalProject_Add(rs422_host_tools
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${CMAKE_BINARY_DIR}/host
  CMAKE_GENERATOR Ninja
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRS422_BENCH=OFF
  BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target rs422sim wine_e2e_tests
  INSTALL_COMMAND ""
  BUILD_ALWAYS TRUE)
add_test(NAME wine_end_to_end COMMAND ${CMAKE_BINARY_DIR}/host/wine_e2e_tests)
set_tests_properties(wine_end_to_end PROPERTIES
  LABELS e2e RUN_SERIAL TRUE TIMEOUT 900
  ENVIRONMENT "RS422TEST_EXE=$<TARGET_FILE:rs422test>;RS422_WINE=${RS422_WINE};RS422_WINESERVER=${RS422_WINESERVER};RS422_WINE_PREFIX=${RS422_WINE_PREFIX};RS422_WINE_COM1=${RS422_WINE_COM1};RS422_WINE_COM12=${RS422_WINE_COM12}")

# A look at the serial layer's timing under Wine (tests/windows/probe), run by hand.
add_executable(serial_timing_probe tests/windows/probe/serial_timing_probe.cpp)
