# The tests that Windows runs, under Wine (scripts/test-windows): the test
# files that need nothing of Linux, and the Windows tests of their own. The
# others need what Windows lacks or does otherwise (fork, FIFOs, POSIX modes
# and owners, setpriv and setrlimit, inotify, namespaces, /proc):
#   fileio_test menu_lifetime_test menu_journal_test menu_file_test
#   layout_list_test menu_text_test icon_cache_test icon_sheet_test
#   menu_tool_test executable_test
# and of the window's tests the reference pictures (drawn with Linux's
# fonts), the type-ahead in a child of capped address space, and drag and
# drop on the minimal platform (which activates no window on Windows):
#   window_pictures_test name_search_memory_test window_drag_tests
add_executable(lock_holder lock_holder.cpp)
target_link_libraries(lock_holder PRIVATE fileio)
target_link_options(lock_holder PRIVATE -municode)

add_executable(core_tests
  ident_tables_test.cpp
  default_menu_test.cpp
  menu_uses_test.cpp
  menu_problems_test.cpp
  record_edit_test.cpp
  menu_differences_test.cpp
  windows_files_test.cpp
)
target_link_libraries(core_tests PRIVATE menu menutext ident fileio GTest::gtest_main)
target_compile_definitions(core_tests PRIVATE TAVRIN_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data"
  LOCK_HOLDER_EXE="$<TARGET_FILE:lock_holder>" TAVRIN_MENU_EXE="$<TARGET_FILE:tavrin-menu>")
add_dependencies(core_tests lock_holder tavrin-menu)
gtest_discover_tests(core_tests DISCOVERY_TIMEOUT 120)

add_executable(imagery_tests
  ImageTestFiles.cpp
  page_preview_test.cpp
  fit_rect_test.cpp
  demo_game_test.cpp
  sheet_image_count_test.cpp
)
target_link_libraries(imagery_tests PRIVATE imagery demo_game PkgConfig::SPNG ZLIB::ZLIB GTest::gtest_main)
gtest_discover_tests(imagery_tests DISCOVERY_TIMEOUT 120)

if(TAVRIN_WINDOW)
  # A static Qt links only the "windows" platform unless asked: the tests
  # run on the offscreen one (whose target Gui's package makes in this
  # folder).
  find_package(Qt6 REQUIRED COMPONENTS Gui)
  qt_import_plugins(window_tests INCLUDE Qt6::QOffscreenIntegrationPlugin)

  # Ctrl+C and Ctrl+Break in the console that tavrin.exe was started from.
  add_executable(console_tests windows_console_test.cpp)
  target_link_libraries(console_tests PRIVATE menu GTest::gtest_main)
  target_compile_definitions(console_tests PRIVATE TAVRIN_EXE="$<TARGET_FILE:tavrin>" DEMO_DIR="${CMAKE_BINARY_DIR}/demo")
  add_dependencies(console_tests tavrin demo_game_folder)
  gtest_discover_tests(console_tests DISCOVERY_TIMEOUT 120)
endif()
