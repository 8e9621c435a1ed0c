# The end-to-end tests of the Windows program under Wine: a host program, built on demand by
# the Windows build (cmake/windows.cmake), which tells it where the program and Wine are.
file(GLOB RS422_WINE_E2E_TESTS CONFIGURE_DEPENDS tests/wine_e2e/*.cpp)
if(RS422_WINE_E2E_TESTS)
  add_executable(wine_e2e_tests EXCLUDE_FROM_ALL ${RS422_WINE_E2E_TESTS}
    tests/e2e/end_to_end_fixture.cpp tests/e2e/processes.cpp tests/e2e/screen_capture.cpp
    tests/e2e/tmux_session.cpp)
  target_include_directories(wine_e2e_tests PRIVATE tests/e2e)
  target_link_libraries(wine_e2e_tests PRIVATE rs422_test_support GTest::gtest_main)
  # The POSIX program is not run by these tests; the Windows one is found at run time.
  target_compile_definitions(wine_e2e_tests PRIVATE
    RS422TEST_PATH="" RS422SIM_PATH="$<TARGET_FILE:rs422sim>")
  add_dependencies(wine_e2e_tests rs422sim)
endif()
