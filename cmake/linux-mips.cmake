# Static Linux build for 32-bit MIPS (MIPS32r2), big-endian (see linux-static.cmake).
set(PDSCOUT_CROSS_TRIPLE mips-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR mips)
set(PDSCOUT_QEMU qemu-mips-static)
include(${CMAKE_CURRENT_LIST_DIR}/linux-static.cmake)
