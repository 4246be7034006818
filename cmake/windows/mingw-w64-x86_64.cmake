# Cross-compiling for 64-bit Windows with Debian's MinGW-w64. The -posix compilers have the C++
# threads (std::thread, std::mutex) that the product and the framework use; the -win32 ones do not.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZT4_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZT4_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZT4_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ZT4_MINGW_TRIPLE}-windres)

# Libraries and headers come from the MinGW sysroot (and the folders given in CMAKE_PREFIX_PATH);
# the framework's CMake package is the host's, and so are the programs the build runs.
set(CMAKE_FIND_ROOT_PATH /usr/${ZT4_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
