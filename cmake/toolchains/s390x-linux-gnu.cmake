# Big-endian 64-bit Linux on s390x (g++-s390x-linux-gnu); the tests run the executables under
# qemu-user.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(cross_triple s390x-linux-gnu)
set(cross_qemu qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
