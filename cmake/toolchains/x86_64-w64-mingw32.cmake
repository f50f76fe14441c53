# 64-bit Windows with Debian's mingw-w64 cross compiler (g++-mingw-w64-x86-64); the tests run the
# executables under wine (package wine64).  The C++ runtime is linked in statically, so that an
# .exe needs no DLL beside it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# Wine keeps its state (the "prefix") in the build folder rather than in the home directory, and
# its own diagnostics off stderr, where a solver must write nothing for valid input.
#
# The server that wine starts by itself quits as soon as its last program ends, so that each run
# of a test would start it anew (4 to 10 times as slow) and, now and then, reach a server that was
# just quitting and fail.  So the tests start one that stays (10 minutes at most) and stop it
# after.  The start also makes the prefix, and with it the background services of wine, which
# keep the standard streams they were started with: theirs are closed, as ctest waits for the end
# of every stream a test holds.
find_program(WINE NAMES wine wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
find_program(WINESERVER NAMES wineserver64 wineserver PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(WINE AND WINESERVER)
  set(wine_environment ${CMAKE_COMMAND} -E env WINEPREFIX=${CMAKE_BINARY_DIR}/wine WINEDEBUG=-all)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${wine_environment} ${WINE})
  set(CROSSCOMPILING_EMULATOR_START ${wine_environment} sh -c
      "exec </dev/null >/dev/null 2>&1 && '${WINESERVER}' -p600 && '${WINE}' wineboot --init")
  set(CROSSCOMPILING_EMULATOR_STOP ${wine_environment} ${WINESERVER} -k)
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/wine)
endif()
