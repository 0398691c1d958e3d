# Cross-builds the Windows x86-64 executables on Linux with MinGW-w64's GCC (the POSIX
# thread model), linked fully static so that a program needs no DLL beside the system's.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(RUNNER_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${RUNNER_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${RUNNER_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${RUNNER_MINGW_TRIPLE}-windres)

# Libraries, headers and packages are looked for only under these roots: the MinGW-w64
# tree, and those given on the command line (-DCMAKE_FIND_ROOT_PATH=<the prefix of an
# installed runner>).
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${RUNNER_MINGW_TRIPLE})
list(REMOVE_DUPLICATES CMAKE_FIND_ROOT_PATH)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Programs built here run under Wine when it is installed (tests, test discovery).
find_program(RUNNER_WINE_LOADER NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
if(NOT RUNNER_WINE_LOADER)
    find_program(RUNNER_WINE_LOADER NAMES wine64 wine)
endif()
if(RUNNER_WINE_LOADER)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${RUNNER_WINE_LOADER})
endif()
