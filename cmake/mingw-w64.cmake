# Cross build of the Windows console program (pdscout.exe) with Debian's
# MinGW-w64 toolchain, posix thread model (std::thread, std::mutex and
# std::condition_variable_any come from winpthreads).
#
#   cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
#
# Everything is linked statically, so the .exe needs no DLL beyond those
# Windows itself ships. When the unit tests are enabled, GoogleTest is built
# from Debian's source package (/usr/src/googletest) and the tests run under
# Wine through CMAKE_CROSSCOMPILING_EMULATOR (cmake/wine-run).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(PDSCOUT_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${PDSCOUT_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PDSCOUT_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${PDSCOUT_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${PDSCOUT_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# -static takes libstdc++, libgcc and libwinpthread as archives as well.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run)

# Debian's GoogleTest sources, built for the target (see CMakeLists.txt).
set(PDSCOUT_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources to build for the target")
