# The built-in demo signal is shared by the renderer and the gallery.
add_library(zt4-demo STATIC tools/DemoSignal.cpp)
zt4_use_product_library(zt4-demo)

add_executable(zt4-render tools/RenderMain.cpp tools/RenderOptions.cpp tools/InputFile.cpp tools/OutputFile.cpp
    tools/RenderJob.cpp tools/BatchRun.cpp tools/RenderReport.cpp tools/ProgressLine.cpp tools/LoudnessMeter.cpp)
zt4_use_product_library(zt4-render)
find_package(Threads REQUIRED)
target_link_libraries(zt4-render PRIVATE zt4-demo Threads::Threads)

# Loudness and true peak come from Debian's libebur128. The Windows cross-build has no such library: its
# renderer reports those figures as null and refuses --loudness.
if(WIN32)
    target_compile_definitions(zt4-render PRIVATE ZT4_HAVE_EBUR128=0)
else()
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(EBUR128 REQUIRED IMPORTED_TARGET libebur128)
    target_link_libraries(zt4-render PRIVATE PkgConfig::EBUR128)
    target_compile_definitions(zt4-render PRIVATE ZT4_HAVE_EBUR128=1)
endif()

# Windows gets the renderer alone (scripts/build-windows.sh).
if(WIN32)
    return()
endif()

add_executable(zt4-gallery tools/GalleryMain.cpp tools/TextureGallery.cpp tools/WidgetGallery.cpp tools/EditorGallery.cpp)
zt4_use_product_library(zt4-gallery)
target_link_libraries(zt4-gallery PRIVATE zt4-demo)

add_executable(zt4-icon tools/IconMain.cpp)
zt4_use_product_library(zt4-icon)

# The aliasing measurement, shared by its report tool and the tests.
add_library(zt4-alias STATIC tools/AliasMeasure.cpp)
zt4_use_product_library(zt4-alias)
target_include_directories(zt4-alias PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/tools)

add_executable(zt4-alias-report tools/AliasReport.cpp)
zt4_use_product_library(zt4-alias-report)
target_link_libraries(zt4-alias-report PRIVATE zt4-alias)
