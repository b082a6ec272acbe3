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

# rb_add_gtest(NAME <name> SOURCES <files...> [LIBS <targets...>] [LABELS <labels...>]
#              [WINDOWS_PARTS <part>=<gtest filter>...])
# Builds one GoogleTest program from the files it names, linked with the
# shared test helpers (tests/support), and registers it with CTest. Label "unit"
# (the default) marks tests that also run in the sanitizer build.
# WINDOWS_PARTS: under Wine the fault loops take several times longer, so the
# Windows build registers the program as one CTest entry per part,
# "<name>.<part>" running the tests its filter names, beside "<name>" for
# every test no part names; the entries run in parallel.
function(rb_add_gtest)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LABELS;WINDOWS_PARTS" ${ARGN})
  if(NOT T_LABELS)
    set(T_LABELS unit)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE rb_options ${T_LIBS} rb_test_support
    GTest::gtest GTest::gmock GTest::gtest_main)
  set(tests ${T_NAME})
  if(WIN32 AND T_WINDOWS_PARTS)
    set(named "")
    foreach(part IN LISTS T_WINDOWS_PARTS)
      if(NOT part MATCHES "^([A-Za-z0-9_]+)=(.+)$")
        message(FATAL_ERROR "rb_add_gtest(${T_NAME}): a part is <name>=<gtest filter>, not '${part}'")
      endif()
      add_test(NAME ${T_NAME}.${CMAKE_MATCH_1} COMMAND ${T_NAME} --gtest_filter=${CMAKE_MATCH_2})
      list(APPEND tests ${T_NAME}.${CMAKE_MATCH_1})
      string(APPEND named ":${CMAKE_MATCH_2}")
    endforeach()
    string(SUBSTRING "${named}" 1 -1 named)
    add_test(NAME ${T_NAME} COMMAND ${T_NAME} --gtest_filter=-${named})
  else()
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  endif()
  set_tests_properties(${tests} PROPERTIES LABELS "${T_LABELS}" TIMEOUT 600
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TAV4_REGISTRY_FILE=${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}.registry;TAV4_LOCK_DIR=${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}.locks")
  if(WIN32)
    # Under Wine the test programs find the DLLs of the tool folder (mp4spvd)
    # on Wine's search path; drive Z: is the root of this machine.
    string(REPLACE "/" "\\" rb_tool_dir_windows "Z:${RB_TOOL_DIR}")
    set_property(TEST ${tests} APPEND PROPERTY ENVIRONMENT "WINEPATH=${rb_tool_dir_windows}")
  endif()
endfunction()
include(${CMAKE_CURRENT_LIST_DIR}/Version.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/WindowsProgram.cmake)
