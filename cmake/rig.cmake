# SPDX-License-Identifier: MIT
# The virtual bench (tests/rig/): the host's test program and the probe that runs in the
# guest. Not registered with CTest: scripts/rig.sh builds the guest and runs it.
file(GLOB RS422_RIG_SOURCES CONFIGURE_DEPENDS tests/rig/*.cpp)
add_executable(rig_tests ${RS422_RIG_SOURCES} tests/e2e/tmux_session.cpp
                         tests/e2e/screen_capture.cpp tests/e2e/processes.cpp)
target_include_directories(rig_tests PRIVATE tests)
target_link_libraries(rig_tests PRIVATE rs422_test_support GTest::gtest_main)
target_compile_definitions(rig_tests PRIVATE
  RS422TEST_PATH="$<TARGET_FILE:rs422test>" RS422SIM_PATH="$<TARGET_FILE:rs422sim>")
add_dependencies(rig_tests rs422test rs422sim)

add_executable(rs422rigprobe tests/rig/probe/serial_probe.cpp)
target_link_libraries(rs422rigprobe PRIVATE rs422_posix)
