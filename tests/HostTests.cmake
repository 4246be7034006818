# The program that loads the built VST3 bundle through the framework's hosting, as a DAW would, and runs
# the checks the Linux and Windows builds exchange (CrossPlatformTest.cpp). Both builds make it from the
# same sources and settings, each adding its own; the bundle's and zt4-render's paths are given as the
# program sees them when it runs (under Wine, the Windows module inside the bundle, through drive Z:).
function(zt4_add_host_tests target vst3_path render_path)
    add_executable(${target}
        ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/TestMain.cpp
        ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/Vst3HostTest.cpp
        ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/CrossPlatformTest.cpp)
    target_link_libraries(${target} PRIVATE
        juce::juce_audio_processors
        juce::juce_audio_formats
        juce::juce_recommended_config_flags
        GTest::gtest)
    target_compile_definitions(${target} PRIVATE
        JUCE_PLUGINHOST_VST3=1
        JUCE_MODAL_LOOPS_PERMITTED=1
        # The framework's notice on every hosted editor, which no host shows: it would be painted into the
        # host's window and counted in the message thread's cost (FrameCostTest).
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        ZT4_VST3_BUNDLE="${vst3_path}"
        ZT4_RENDER="${render_path}")
    # The preset container, as the plug-in reads and writes it, against the host's own.
    set(state_folder ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../source/state)
    target_sources(${target} PRIVATE ${state_folder}/PresetFile.cpp ${state_folder}/StateRestore.cpp)
    target_include_directories(${target} PRIVATE ${state_folder} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../source/parameters)
    add_dependencies(${target} ZT4_VST3 zt4-render)
    # The framework's hosting with its mended window embedding (cmake/Framework.cmake).
    set_target_properties(${target} PROPERTIES ZT4_HOSTS_PLUGINS ON)
endfunction()
