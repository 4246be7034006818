# The framework is someone else's code, compiled into every binary from Debian's juce-modules-source. Its
# headers come in as system headers and its own source files compile without warnings, so that every
# warning a build prints is one in this product's code. Included right after the framework's package.

# Every interface target the framework's package defines (the modules, the plug-in SDKs' headers, the
# libraries found through pkg-config) hands its include folders on as system folders.
get_property(zt4_framework_targets DIRECTORY PROPERTY BUILDSYSTEM_TARGETS)
foreach(target IN LISTS zt4_framework_targets)
    get_target_property(type ${target} TYPE)
    get_target_property(folders ${target} INTERFACE_INCLUDE_DIRECTORIES)
    if(type STREQUAL "INTERFACE_LIBRARY" AND folders)
        set_property(TARGET ${target} APPEND PROPERTY INTERFACE_SYSTEM_INCLUDE_DIRECTORIES ${folders})
    endif()
endforeach()

# The files a target of the framework's modules compiles: one per module, the plug-in format wrappers,
# and the program that writes the LV2 description.
get_target_property(zt4_framework_modules juce_core INTERFACE_JUCE_MODULE_PATH)
file(GLOB ZT4_FRAMEWORK_SOURCES
    "${zt4_framework_modules}/*/*.cpp"
    "${zt4_framework_modules}/juce_audio_plugin_client/LV2/*.cpp")

# Source file properties belong to a directory: each directory with a target that compiles the framework
# calls this.
function(zt4_quiet_framework_sources)
    set_source_files_properties(${ZT4_FRAMEWORK_SOURCES} PROPERTIES COMPILE_OPTIONS -w)
endfunction()
zt4_quiet_framework_sources()

# Where the framework is at fault, a copy of the file is patched (cmake/patches/, see the README).
find_program(ZT4_PATCH patch REQUIRED)

# zt4_patch_framework_file(MODULE FILE [ONLY_FOR PROPERTY]): compiles FILE of the framework's MODULE
# patched by cmake/patches/<FILE's name>.patch. The module's unit is swapped for a copy with the patched
# file beside it, so that the unit's relative include finds the copy first and the module's own folder
# for the rest. With ONLY_FOR, only the targets whose PROPERTY is true compile the copy; the others keep
# the framework's unit. The copy is made while configuring, not by a build step: a module's unit is
# compiled into the targets of several folders, and a build step's output cannot be shared across them.
function(zt4_patch_framework_file module file)
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "ONLY_FOR" "")
    get_target_property(modules ${module} INTERFACE_JUCE_MODULE_PATH)
    set(original "${modules}/${module}")
    set(copy "${CMAKE_BINARY_DIR}/patched-modules/${module}")
    get_filename_component(name "${file}" NAME_WE)
    get_filename_component(folder "${file}" DIRECTORY)
    set(patch_file "${CMAKE_SOURCE_DIR}/cmake/patches/${name}.patch")
    set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                 "${patch_file}" "${original}/${file}")

    configure_file("${original}/${module}.cpp" "${copy}/${module}.cpp" COPYONLY)
    # --binary keeps the framework's CR LF line ends, which the patch carries too. The result replaces the
    # copy only when it differs, so that a configure alone recompiles nothing.
    file(MAKE_DIRECTORY "${copy}/${folder}")
    execute_process(COMMAND "${ZT4_PATCH}" --quiet --binary --no-backup-if-mismatch --reject-file=-
                            --output "${copy}/${file}.new" "${original}/${file}" "${patch_file}"
                    RESULT_VARIABLE patched)
    if(NOT patched EQUAL 0)
        message(FATAL_ERROR "cmake/patches/${name}.patch does not apply to ${original}")
    endif()
    file(COPY_FILE "${copy}/${file}.new" "${copy}/${file}" ONLY_IF_DIFFERENT)
    file(REMOVE "${copy}/${file}.new")

    set(unit "${copy}/${module}.cpp")
    set(folder_for_copy "${original}")
    if(arg_ONLY_FOR)
        set(patched "$<BOOL:$<TARGET_PROPERTY:${arg_ONLY_FOR}>>")
        set(unit "$<IF:${patched},${unit},${original}/${module}.cpp>")
        set(folder_for_copy "$<${patched}:${original}>")
    endif()
    get_target_property(sources ${module} INTERFACE_SOURCES)
    list(FILTER sources EXCLUDE REGEX "/${module}/${module}\\.cpp$")
    set_property(TARGET ${module} PROPERTY INTERFACE_SOURCES ${sources} "${unit}")
    # Every target that compiles the copy sees the module's folder too; the product includes its own
    # headers by bare name, none of which a module's top folder holds.
    target_include_directories(${module} INTERFACE "${folder_for_copy}")
    # Still the framework's code: as quiet as the rest of it.
    set(ZT4_FRAMEWORK_SOURCES ${ZT4_FRAMEWORK_SOURCES} "${copy}/${module}.cpp" PARENT_SCOPE)
    set_source_files_properties("${copy}/${module}.cpp" DIRECTORY "${CMAKE_SOURCE_DIR}" PROPERTIES COMPILE_OPTIONS -w)
endfunction()

# Hosting an editor on Linux, the framework's X11 embedding queues a call that can outlive the editor's
# window (cmake/patches/juce_linux_XEmbedComponent.patch). Only the programs that host plug-ins compile
# the mended copy; the product itself embeds nothing.
# The framework's X11 windows wake the message thread at the display's refresh rate while nothing is
# drawn (cmake/patches/juce_linux_Windowing.patch): every window on Linux compiles the mended copy.
if(NOT WIN32)
    zt4_patch_framework_file(juce_gui_extra native/juce_linux_XEmbedComponent.cpp ONLY_FOR ZT4_HOSTS_PLUGINS)
    zt4_patch_framework_file(juce_gui_basics native/juce_linux_Windowing.cpp)
endif()
