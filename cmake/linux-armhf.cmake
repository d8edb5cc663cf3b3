# Static Linux build for 32-bit Arm (ARMv7-A, hard float), little-endian (see linux-static.cmake).
set(PDSCOUT_CROSS_TRIPLE arm-linux-gnueabihf)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(PDSCOUT_QEMU qemu-arm-static)
include(${CMAKE_CURRENT_LIST_DIR}/linux-static.cmake)
