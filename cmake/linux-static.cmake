# Fully static Linux programs for another CPU, with Debian's cross toolchains
# (g++-<triple>). Included by the toolchain file of each CPU, which sets
# PDSCOUT_CROSS_TRIPLE, CMAKE_SYSTEM_PROCESSOR and PDSCOUT_QEMU first:
#
#   cmake -S . -B build-mips -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/linux-mips.cmake
#
# The program links glibc, libstdc++ and libgcc as archives, so one file runs
# on any Linux kernel of that CPU (OpenWrt's musl systems and vendor firmware
# included) with no library of the target's own. It uses nothing of glibc
# that loads shared objects at run time (no NSS look-ups, no iconv).
#
# When qemu-user (Debian's qemu-user-static) is installed, CTest runs the unit
# tests under it through CMAKE_CROSSCOMPILING_EMULATOR; the binaries are
# static, so qemu needs no sysroot.
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${PDSCOUT_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${PDSCOUT_CROSS_TRIPLE}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${PDSCOUT_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config sees only the target's libraries, never the host's.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${PDSCOUT_CROSS_TRIPLE}/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

find_program(PDSCOUT_QEMU_PATH ${PDSCOUT_QEMU})
if(PDSCOUT_QEMU_PATH)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PDSCOUT_QEMU_PATH})
endif()

# Debian's GoogleTest sources, built for the target (see CMakeLists.txt).
set(PDSCOUT_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources to build for the target")
