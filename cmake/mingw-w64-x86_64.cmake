# Cross build for 64-bit Windows with Debian's mingw-w64 (g++-mingw-w64-x86-64):
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TESSIVANE_MINGW_TRIPLE x86_64-w64-mingw32)
# the POSIX thread model: GoogleTest needs std::mutex, which the Win32 model of GCC 12 lacks
set(CMAKE_C_COMPILER ${TESSIVANE_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TESSIVANE_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TESSIVANE_MINGW_TRIPLE}-windres)

# libraries and headers come from the toolchain's own tree, programs from the build machine
set(CMAKE_FIND_ROOT_PATH /usr/${TESSIVANE_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# test programs run under Wine; scripts/wine-test.sh gives it a prefix inside the build tree
find_program(TESSIVANE_WINE wine)
if(TESSIVANE_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TESSIVANE_WINE})
endif()
