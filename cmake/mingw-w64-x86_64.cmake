# Cross build of the 64-bit Windows programs on Debian with MinGW-w64 (the
# posix thread model compilers, so std::thread and std::mutex work). The
# MinGW runtime (libgcc, libstdc++, winpthread) is linked statically: the
# programs need nothing beyond what Windows ships.
#
#   cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#     -DRB_WIN_DEPS=$PWD/build-win/deps -DRB_WITH_QT=OFF -DRB_WITH_BENCH=OFF
#
# RB_WIN_DEPS is the prefix that scripts/windeps fills (SQLite, libjpeg,
# GoogleTest built with the same compiler). Tests run under wine64 in a
# private prefix inside the build folder, without a display.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(RB_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${RB_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${RB_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${RB_MINGW_TRIPLET}-windres)

set(RB_WIN_DEPS "${CMAKE_BINARY_DIR}/deps" CACHE PATH "Prefix of the Windows builds of SQLite, libjpeg and GoogleTest")
set(CMAKE_FIND_ROOT_PATH /usr/${RB_MINGW_TRIPLET} ${RB_WIN_DEPS})
set(CMAKE_PREFIX_PATH ${RB_WIN_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# MinGW's own printf family, which knows the C99 formats ("%zu", "%lld").
set(CMAKE_C_FLAGS_INIT "-D__USE_MINGW_ANSI_STDIO=1")
set(CMAKE_CXX_FLAGS_INIT "-D__USE_MINGW_ANSI_STDIO=1")

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# ctest starts every test program through Wine, in a prefix of this build
# folder only (scripts/windows makes it once before the tests run).
set(RB_WINE_PREFIX "${CMAKE_BINARY_DIR}/wine-prefix" CACHE PATH "Wine prefix the tests run in")
find_program(RB_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(RB_WINE64 NAMES wine64 wine)
if(RB_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/env WINEPREFIX=${RB_WINE_PREFIX} WINEDEBUG=-all
      WINEDLLOVERRIDES=mscoree,mshtml= ${RB_WINE64})
endif()
