# The plug-in. ZT4 itself is the static library holding all product code and the
# JUCE modules; ZT4_VST3 wraps it as a module, and the tools, tests and benchmarks
# link the same library (see zt4_use_product_library).

juce_add_plugin(ZT4
    PRODUCT_NAME "ZT-4 Multiband Fuzz"
    COMPANY_NAME "Kestrow Audio"
    VERSION 1.0.0
    PLUGIN_MANUFACTURER_CODE Ksrw
    PLUGIN_CODE Ztk7
    FORMATS VST3
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    VST3_CATEGORIES Fx Distortion
    COPY_PLUGIN_AFTER_BUILD FALSE)

target_sources(ZT4 PRIVATE
    source/Params.cpp
    source/PluginProcessor.cpp
    source/Oversampler.cpp
    source/Simd.cpp
    source/SimdSse2.cpp
    source/SimdAvx2.cpp
    source/Texture.cpp
    source/AnalogLookAndFeel.cpp
    source/Widgets.cpp
    source/Indicators.cpp
    source/VUMeter.cpp
    source/BandDisplay.cpp)

target_include_directories(ZT4 PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/source)

target_compile_definitions(ZT4 PUBLIC
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_USE_OGGVORBIS=1
    JUCE_USE_FLAC=1)

# Fused multiply-adds would make the output depend on the machine the plug-in runs on.
target_compile_options(ZT4 PUBLIC -ffp-contract=off)

# The eight-lane kernels are compiled for AVX2 (and not for fused multiply-add) and chosen at run
# time, so the plug-in still loads on any x86-64.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64|amd64")
    set_source_files_properties(source/SimdAvx2.cpp PROPERTIES COMPILE_OPTIONS "-mavx2;-mno-fma")
endif()

target_link_libraries(ZT4
    PRIVATE
        juce::juce_audio_processors
        juce::juce_audio_formats
        juce::juce_dsp
        juce::juce_gui_basics
        PkgConfig::AUDIO_CODECS
    PUBLIC
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)

# Executables that link the product library get the JUCE module headers and
# settings it was compiled with.
function(zt4_use_product_library target)
    target_link_libraries(${target} PRIVATE ZT4)
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:ZT4,INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:ZT4,COMPILE_DEFINITIONS>)
endfunction()
