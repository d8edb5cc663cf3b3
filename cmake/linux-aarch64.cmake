# Static Linux build for 64-bit Arm (ARMv8-A), little-endian (see linux-static.cmake).
set(PDSCOUT_CROSS_TRIPLE aarch64-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(PDSCOUT_QEMU qemu-aarch64-static)
include(${CMAKE_CURRENT_LIST_DIR}/linux-static.cmake)
