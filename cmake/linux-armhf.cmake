# Static Linux build for 32-bit Arm (ARMv7-A, hard float), little-endian (see linux-static.cmake).
set(PDSCOUT_CROSS_TRIPLE arm-linux-gnueabihf)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(PDSCOUT_QEMU qemu-arm-static)
# GCC notes that the passing of some iterators changed in GCC 7.1; it matters
# only when linking with code built by an older compiler, and a static
# program is built whole by one.
set(CMAKE_CXX_FLAGS_INIT -Wno-psabi)
include(${CMAKE_CURRENT_LIST_DIR}/linux-static.cmake)
