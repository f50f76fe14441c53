# 32-bit x86 Linux (g++-i686-linux-gnu), whose std::size_t has 32 bits; the tests run the
# executables directly, as an x86-64 kernel runs them.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(cross_triple i686-linux-gnu)
set(cross_qemu "")
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
