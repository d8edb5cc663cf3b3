# Static Linux build for 32-bit MIPS (MIPS32r2), little-endian (see linux-static.cmake).
set(PDSCOUT_CROSS_TRIPLE mipsel-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR mipsel)
set(PDSCOUT_QEMU qemu-mipsel-static)
include(${CMAKE_CURRENT_LIST_DIR}/linux-static.cmake)
