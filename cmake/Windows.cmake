# What the Windows build (scripts/build-windows.sh, cross-compiled with MinGW-w64) needs besides the
# Linux one. Debian's framework is built to use the system's zlib, libpng, libjpeg and libFLAC instead
# of its bundled copies; the script builds static ones for Windows into ZT4_WINDOWS_LIBS (zlib is
# Debian's libz-mingw-w64-dev).

set(ZT4_WINDOWS_LIBS "" CACHE PATH "Prefix of the static libpng, libjpeg and libFLAC built for Windows")
foreach(library IN ITEMS PNG JPEG FLAC)
    string(TOLOWER ${library} name)
    find_library(ZT4_${library}_LIBRARY NAMES ${name}16 ${name} FLAC PATHS "${ZT4_WINDOWS_LIBS}/lib"
                 NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
endforeach()
find_library(ZT4_ZLIB_LIBRARY NAMES libz.a z REQUIRED)

# The wrapper folder comes first: its jpeglib.h includes the library's.
target_include_directories(juce_graphics SYSTEM INTERFACE
    "${CMAKE_CURRENT_SOURCE_DIR}/cmake/windows/include" "${ZT4_WINDOWS_LIBS}/include")
# zlib after libpng, which needs it; the framework links "z" by name before either.
target_link_libraries(juce_graphics INTERFACE "${ZT4_PNG_LIBRARY}" "${ZT4_JPEG_LIBRARY}" "${ZT4_ZLIB_LIBRARY}")

# libFLAC's headers declare its functions as DLL imports unless told the library is static.
target_include_directories(juce_audio_formats SYSTEM INTERFACE "${ZT4_WINDOWS_LIBS}/include")
target_compile_definitions(juce_audio_formats INTERFACE FLAC__NO_DLL)
target_link_libraries(juce_audio_formats INTERFACE "${ZT4_FLAC_LIBRARY}")

# Everything statically, the C and C++ runtimes too: the plug-in's DLL then needs only the DLLs every
# Windows has, and no MinGW runtime is shipped beside it.
add_link_options(-static -static-libgcc -static-libstdc++)

# Ogg Vorbis stays out of the Windows build (neither the plug-in nor zt4-render reads it), and libFLAC is
# linked above: an empty target stands in for the pkg-config one the Linux build links.
add_library(PkgConfig::AUDIO_CODECS INTERFACE IMPORTED)

# The framework's Windows windows hand their repaints over only on the display's vertical blank, which
# Wine cannot wait for; cmake/patches/juce_win32_Windowing.patch paces them without it (see there).
zt4_patch_framework_file(juce_gui_basics native/juce_win32_Windowing.cpp)
