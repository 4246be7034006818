# The plug-in. ZT4 itself is the static library holding all product code and the
# JUCE modules; ZT4_VST3 and ZT4_LV2 wrap it as plug-in modules, ZT4_Standalone as an
# application, and the tools, tests and benchmarks link the same library (see
# zt4_use_product_library).

# The plug-in's permanent LV2 identity: hosts store it in their sessions, so it never changes.
set(ZT4_LV2_URI "https://kestrow-audio.com/plugins/zt4-multiband-fuzz")

# Windows gets the VST3 plug-in alone (scripts/build-windows.sh).
if(WIN32)
    set(ZT4_FORMATS VST3)
else()
    set(ZT4_FORMATS VST3 LV2 Standalone)
endif()

juce_add_plugin(ZT4
    PRODUCT_NAME "ZT-4 Multiband Fuzz"
    COMPANY_NAME "Kestrow Audio"
    VERSION 1.1.0
    PLUGIN_MANUFACTURER_CODE Ksrw
    PLUGIN_CODE Ztk7
    FORMATS ${ZT4_FORMATS}
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    VST3_CATEGORIES Fx Distortion
    LV2URI "${ZT4_LV2_URI}"
    COPY_PLUGIN_AFTER_BUILD FALSE)

# The product's code by concept: the plug-in itself, its parameters and programs, the saved-state
# guards, the signal path, the panel's procedural artwork, the widgets and the editor.
target_sources(ZT4 PRIVATE
    source/plugin/PluginProcessor.cpp
    source/plugin/SavedState.cpp
    source/plugin/SettingsSlots.cpp
    source/plugin/UserPresets.cpp
    source/parameters/Params.cpp
    source/parameters/ValueParser.cpp
    source/parameters/FactoryPrograms.cpp
    source/state/StateRestore.cpp
    source/state/UndoHistory.cpp
    source/state/PresetFile.cpp
    source/state/PresetLibrary.cpp
    source/dsp/Oversampler.cpp
    source/dsp/FirDesign.cpp
    source/dsp/FirStages.cpp
    source/dsp/FadeAlignment.cpp
    source/dsp/StandardPath.cpp
    source/dsp/HighQualityPath.cpp
    source/dsp/BandSplit.cpp
    source/dsp/BandSplitAvx2.cpp
    source/dsp/OutputStage.cpp
    source/dsp/ControlRamps.cpp
    source/dsp/AutoLevel.cpp
    source/dsp/Simd.cpp
    source/dsp/SimdSse2.cpp
    source/dsp/SimdAvx2.cpp
    source/artwork/Noise.cpp
    source/artwork/PanelSurface.cpp
    source/artwork/ImageScale.cpp
    source/artwork/Marks.cpp
    source/artwork/WornText.cpp
    source/artwork/Fonts.cpp
    source/widgets/AnalogLookAndFeel.cpp
    source/widgets/Knob.cpp
    source/widgets/ProgramBox.cpp
    source/widgets/ControlAccessibility.cpp
    source/widgets/SwitchPositions.cpp
    source/widgets/ParameterMenu.cpp
    source/widgets/ValueEntry.cpp
    source/widgets/ToggleSwitch.cpp
    source/widgets/SlotSwitch.cpp
    source/widgets/Lamp.cpp
    source/widgets/Nixie.cpp
    source/widgets/GlassLayers.cpp
    source/widgets/VUMeter.cpp
    source/widgets/BandDisplay.cpp
    source/widgets/SpectrumTrace.cpp
    source/editor/FacePanel.cpp
    source/editor/PresetMenu.cpp
    source/editor/PresetDialog.cpp
    source/editor/PanelArtwork.cpp
    source/editor/PluginEditor.cpp
    source/editor/PointerWatch.cpp
    source/editor/QueuedWindowEvents.cpp)

# Every folder is on the include path, so a file names another by its file name alone.
foreach(folder IN ITEMS plugin parameters state dsp artwork widgets editor)
    target_include_directories(ZT4 PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/source/${folder})
endforeach()

target_compile_definitions(ZT4 PUBLIC
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    # Windows reads no Ogg Vorbis, plays through no ALSA or JACK (cmake/Windows.cmake).
    $<IF:$<PLATFORM_ID:Windows>,JUCE_USE_OGGVORBIS=0,JUCE_USE_OGGVORBIS=1>
    JUCE_USE_FLAC=1
    # The standalone application plays through ALSA and, when a server runs, JACK (loaded at run time).
    $<$<NOT:$<PLATFORM_ID:Windows>>:JUCE_ALSA=1>
    $<$<NOT:$<PLATFORM_ID:Windows>>:JUCE_JACK=1>
    # Debian's JUCE names the plug-in after its product name before the generated LV2 header is read,
    # which is no IRI at all, and lilv-based hosts then refuse the whole bundle.
    JucePlugin_LV2URI="${ZT4_LV2_URI}")

# Fused multiply-adds would make the output depend on the machine the plug-in runs on.
target_compile_options(ZT4 PUBLIC -ffp-contract=off)

# The eight-lane kernels are compiled for AVX2 (and not for fused multiply-add) and chosen at run
# time, so the plug-in still loads on any x86-64.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64|amd64")
    set_source_files_properties(source/dsp/SimdAvx2.cpp source/dsp/BandSplitAvx2.cpp PROPERTIES COMPILE_OPTIONS "-mavx2;-mno-fma")
    if(WIN32)
        # GCC cannot align the stack to 32 bytes under the Windows x64 calling convention, so a spilled
        # 256-bit value may sit misaligned: the assembler writes unaligned moves for the aligned ones.
        set_property(SOURCE source/dsp/SimdAvx2.cpp source/dsp/BandSplitAvx2.cpp APPEND PROPERTY COMPILE_OPTIONS
                     "-Wa,-muse-unaligned-vector-move")
    endif()
endif()

target_link_libraries(ZT4
    PRIVATE
        juce::juce_audio_processors
        juce::juce_audio_utils
        juce::juce_audio_formats
        juce::juce_dsp
        juce::juce_gui_basics
        PkgConfig::AUDIO_CODECS
    PUBLIC
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)

# Executables that link the product library get the JUCE module headers and
# settings it was compiled with; the headers as system headers, as the library has them
# (cmake/Framework.cmake). Its own headers come with the library, and warn like its code.
string(REGEX REPLACE "[][.*+?^$()|\\]" "\\\\\\0" zt4_source_folder_pattern "${CMAKE_CURRENT_SOURCE_DIR}/source")
function(zt4_use_product_library target)
    target_link_libraries(${target} PRIVATE ZT4)
    target_include_directories(${target} SYSTEM PRIVATE
        "$<FILTER:$<TARGET_PROPERTY:ZT4,INCLUDE_DIRECTORIES>,EXCLUDE,^${zt4_source_folder_pattern}$>")
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:ZT4,COMPILE_DEFINITIONS>)
endfunction()

# The standalone application replaces only the framework's application object (for its start-up check
# option); the window, the device settings and the processor are the framework's.
if(TARGET ZT4_Standalone)
    target_sources(ZT4_Standalone PRIVATE source/plugin/StandaloneApp.cpp)
    target_compile_definitions(ZT4_Standalone PRIVATE JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP=1)
endif()

# The framework's VST3 and LV2 wrappers trust sizes read from a saved state, and its LV2 wrapper
# reports parameter values to the host only when they change; cmake/patches/ mends both (see the
# README). Each format's target compiles a patched copy of its wrapper, made in the build directory,
# instead of the framework's file.
get_target_property(zt4_juce_modules juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)

function(zt4_patch_plugin_wrapper format wrapper)
    set(client "${zt4_juce_modules}/juce_audio_plugin_client")
    set(copy "${CMAKE_CURRENT_BINARY_DIR}/patched-wrappers/${format}")
    set(unit "juce_audio_plugin_client_${format}.cpp")
    get_filename_component(name "${wrapper}" NAME_WE)
    get_filename_component(folder "${wrapper}" DIRECTORY)
    set(patch_file "${CMAKE_CURRENT_SOURCE_DIR}/cmake/patches/${name}.patch")

    # --binary keeps the framework's CR LF line ends, which the patch carries too.
    add_custom_command(OUTPUT "${copy}/${unit}" "${copy}/${wrapper}"
        COMMAND ${CMAKE_COMMAND} -E make_directory "${copy}/${folder}"
        COMMAND ${CMAKE_COMMAND} -E copy "${client}/${unit}" "${copy}/${unit}"
        COMMAND ${ZT4_PATCH} --quiet --binary --no-backup-if-mismatch --reject-file=-
                --output "${copy}/${wrapper}" "${client}/${wrapper}" "${patch_file}"
        DEPENDS "${client}/${unit}" "${client}/${wrapper}" "${patch_file}"
        COMMENT "Patching the framework's ${format} wrapper"
        VERBATIM)

    # The framework's module target hands every plug-in format target all of the module's units; this
    # format's own unit is swapped for the copy, which includes the patched wrapper beside it.
    get_target_property(sources juce_audio_plugin_client_${format} INTERFACE_SOURCES)
    list(FILTER sources EXCLUDE REGEX "/${unit}$")
    set_property(TARGET juce_audio_plugin_client_${format} PROPERTY INTERFACE_SOURCES ${sources})
    target_sources(ZT4_${format} PRIVATE "${copy}/${unit}")
    # The wrapper names its neighbours by relative paths ("../utility/..."), found from the original folder.
    target_include_directories(ZT4_${format} PRIVATE "${client}/${folder}")
endfunction()

zt4_patch_plugin_wrapper(VST3 VST3/juce_VST3_Wrapper.cpp)
if(TARGET ZT4_LV2)
    zt4_patch_plugin_wrapper(LV2 LV2/juce_LV2_Client.cpp)

    # Runs after the framework's step that writes the LV2 description (see the script for why).
    add_custom_command(TARGET ZT4_LV2 POST_BUILD
        COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/cmake/fix-lv2-description.sh" "$<TARGET_FILE_DIR:ZT4_LV2>/dsp.ttl"
        VERBATIM)
endif()

# In a sanitizer build the modules leave the sanitizers' and coverage's entry points undefined: a module
# cannot carry a runtime of its own, and takes the one of the program that loads it (the fuzz targets,
# the framework's LV2 description writer), which is built with the same flags.
if(ZT4_SANITIZE)
    foreach(format IN ITEMS VST3 LV2)
        get_target_property(options ZT4_${format} LINK_OPTIONS)
        list(REMOVE_ITEM options "-Wl,--no-undefined")
        set_property(TARGET ZT4_${format} PROPERTY LINK_OPTIONS ${options})
    endforeach()
endif()
