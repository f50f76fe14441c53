# What the Linux toolchain files share: Debian's cross compiler for the target `cross_triple`
# (package g++-TRIPLE), with the target's libraries from /usr/TRIPLE, and executables linked
# statically, so that they need no libraries of the target to run.  Where `cross_qemu` names a
# qemu-user program, the tests run the executables under it; elsewhere (32-bit x86 on an x86-64
# kernel) they run directly.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_CXX_COMPILER ${cross_triple}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${cross_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

if(cross_qemu)
  find_program(QEMU_${CMAKE_SYSTEM_PROCESSOR} NAMES ${cross_qemu} ${cross_qemu}-static NO_CMAKE_FIND_ROOT_PATH)
  if(QEMU_${CMAKE_SYSTEM_PROCESSOR})
    set(CMAKE_CROSSCOMPILING_EMULATOR ${QEMU_${CMAKE_SYSTEM_PROCESSOR}})
  endif()
endif()
