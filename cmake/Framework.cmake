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
