# The built-in demo signal is shared by the renderer and the gallery.
add_library(zt4-demo STATIC tools/DemoSignal.cpp)
zt4_use_product_library(zt4-demo)

add_executable(zt4-render tools/RenderMain.cpp tools/RenderOptions.cpp tools/InputFile.cpp)
zt4_use_product_library(zt4-render)
target_link_libraries(zt4-render PRIVATE zt4-demo)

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
