# Cross-build for 64-bit Windows with Debian's mingw-w64 (the posix thread model, which
# std::thread and the tests' helpers need).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(BOUTIQUE_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${BOUTIQUE_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${BOUTIQUE_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${BOUTIQUE_MINGW}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${BOUTIQUE_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Test programs built here run under wine, through cmake/wine.sh.
set(CMAKE_CROSSCOMPILING_EMULATOR sh ${CMAKE_CURRENT_LIST_DIR}/wine.sh CACHE STRING "")
