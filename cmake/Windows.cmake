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
# Wine cannot wait for; cmake/patches/juce_win32_Windowing.patch paces them without it (see there). The
# module's unit is swapped for a copy with the patched file beside it, so that the unit's relative
# include finds the copy first and the module's own folder for the rest. The copy is made while
# configuring, not by a build step: the module's unit is compiled into the targets of two folders (the
# product's and tests/windows), and a build step's output cannot be shared across folders.
get_target_property(zt4_modules juce_gui_basics INTERFACE_JUCE_MODULE_PATH)
set(zt4_gui_basics "${zt4_modules}/juce_gui_basics")
set(zt4_gui_basics_copy "${CMAKE_CURRENT_BINARY_DIR}/patched-modules/juce_gui_basics")
set(zt4_windowing "native/juce_win32_Windowing.cpp")
set(zt4_windowing_patch "${CMAKE_CURRENT_SOURCE_DIR}/cmake/patches/juce_win32_Windowing.patch")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             "${zt4_windowing_patch}" "${zt4_gui_basics}/${zt4_windowing}")
configure_file("${zt4_gui_basics}/juce_gui_basics.cpp" "${zt4_gui_basics_copy}/juce_gui_basics.cpp" COPYONLY)
# --binary keeps the framework's CR LF line ends, which the patch carries too. The result replaces the
# copy only when it differs, so that a configure alone recompiles nothing.
file(MAKE_DIRECTORY "${zt4_gui_basics_copy}/native")
execute_process(COMMAND "${ZT4_PATCH}" --quiet --binary --no-backup-if-mismatch --reject-file=-
                        --output "${zt4_gui_basics_copy}/${zt4_windowing}.new"
                        "${zt4_gui_basics}/${zt4_windowing}" "${zt4_windowing_patch}"
                RESULT_VARIABLE zt4_patched)
if(NOT zt4_patched EQUAL 0)
    message(FATAL_ERROR "cmake/patches/juce_win32_Windowing.patch does not apply to ${zt4_gui_basics}")
endif()
file(COPY_FILE "${zt4_gui_basics_copy}/${zt4_windowing}.new" "${zt4_gui_basics_copy}/${zt4_windowing}"
     ONLY_IF_DIFFERENT)
file(REMOVE "${zt4_gui_basics_copy}/${zt4_windowing}.new")
get_target_property(zt4_gui_sources juce_gui_basics INTERFACE_SOURCES)
list(FILTER zt4_gui_sources EXCLUDE REGEX "/juce_gui_basics/juce_gui_basics\\.cpp$")
set_property(TARGET juce_gui_basics PROPERTY INTERFACE_SOURCES
             ${zt4_gui_sources} "${zt4_gui_basics_copy}/juce_gui_basics.cpp")
# Every user of the module sees its folder too; the product includes its own headers by bare name, none
# of which the module's top folder holds.
target_include_directories(juce_gui_basics INTERFACE "${zt4_gui_basics}")
# Still the framework's code: as quiet as the rest of it.
list(APPEND ZT4_FRAMEWORK_SOURCES "${zt4_gui_basics_copy}/juce_gui_basics.cpp")
zt4_quiet_framework_sources()
