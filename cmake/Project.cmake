# Shared build settings and helpers for every target of the project.

find_package(PkgConfig REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(JPEG REQUIRED)
find_package(Threads REQUIRED)
find_package(GTest REQUIRED)

# Warnings stop the build only where asked for (scripts/test, and so CI): a
# user's build must not fail because another compiler version warns.
option(RB_WERROR "Treat compiler warnings as errors" OFF)

# Every project target compiles with these warnings.
add_library(rb_options INTERFACE)
target_compile_options(rb_options INTERFACE -Wall -Wextra $<$<BOOL:${RB_WERROR}>:-Werror>
  # GCC 12 reports std::string assignments as overlapping copies at -O2 (a
  # known false positive of -Wrestrict); the check is useless there.
  $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)
target_include_directories(rb_options INTERFACE ${PROJECT_SOURCE_DIR})
target_link_libraries(rb_options INTERFACE Threads::Threads)

if(RB_SANITIZE)
  set(RB_SAN_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_compile_options(${RB_SAN_FLAGS})
  add_link_options(${RB_SAN_FLAGS})
endif()

# rb_add_gtest(NAME <name> SOURCES <files...> [LIBS <targets...>] [LABELS <labels...>])
# Builds one GoogleTest program from the files it names, linked with the
# shared test helpers (tests/support), and registers it with CTest. Label "unit"
# (the default) marks tests that also run in the sanitizer build.
function(rb_add_gtest)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT T_LABELS)
    set(T_LABELS unit)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE rb_options ${T_LIBS} rb_test_support
    GTest::gtest GTest::gmock GTest::gtest_main)
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}" TIMEOUT 600
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TAV4_REGISTRY_FILE=${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}.registry;TAV4_LOCK_DIR=${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}.locks")
  if(WIN32)
    # Under Wine the test programs find the DLLs of the tool folder (mp4spvd)
    # on Wine's search path; drive Z: is the root of this machine.
    string(REPLACE "/" "\\" rb_tool_dir_windows "Z:${RB_TOOL_DIR}")
    set_property(TEST ${T_NAME} APPEND PROPERTY ENVIRONMENT "WINEPATH=${rb_tool_dir_windows}")
  endif()
endfunction()
include(${CMAKE_CURRENT_LIST_DIR}/Version.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/WindowsProgram.cmake)
