# Cross-builds for Windows x64 with Debian's mingw-w64 (the posix thread model, which has
# std::thread). Libraries and headers come from the mingw sysroot and from the libraries that
# scripts/build-windows.sh builds for it (build-windows/deps/prefix); programs run at build
# time are this machine's.

set (CMAKE_SYSTEM_NAME Windows)
set (CMAKE_SYSTEM_PROCESSOR x86_64)

set (triple x86_64-w64-mingw32)
set (CMAKE_C_COMPILER ${triple}-gcc-posix)
set (CMAKE_CXX_COMPILER ${triple}-g++-posix)
set (CMAKE_RC_COMPILER ${triple}-windres)
set (CMAKE_AR ${triple}-gcc-ar-posix CACHE FILEPATH "")
set (CMAKE_RANLIB ${triple}-gcc-ranlib-posix CACHE FILEPATH "")

set (CMAKE_FIND_ROOT_PATH /usr/${triple} ${CMAKE_CURRENT_LIST_DIR}/../build-windows/deps/prefix)
set (CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set (CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set (CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set (CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Everything links the C and C++ runtimes and the thread library statically, so that the
# plug-in and the programs need no DLL that Windows does not ship.
foreach (kind EXE SHARED MODULE)
    set (CMAKE_${kind}_LINKER_FLAGS_INIT -static)
endforeach()

# The test programs run under Wine, in a prefix of the build's own.
set (CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh)

# The framework's CMake package, and the juceaide it runs at build time, are this machine's.
file (GLOB juceConfigDirs LIST_DIRECTORIES true /usr/lib/x86_64-linux-gnu/cmake/JUCE-*)
list (GET juceConfigDirs 0 juceConfigDir)
set (JUCE_DIR ${juceConfigDir} CACHE PATH "The framework's CMake package")
