add_executable(zt4-render tools/RenderMain.cpp tools/DemoSignal.cpp tools/RenderOptions.cpp)
zt4_use_product_library(zt4-render)

add_executable(zt4-gallery tools/GalleryMain.cpp tools/TextureGallery.cpp)
zt4_use_product_library(zt4-gallery)

# Widget sheets on their own (temporary, until zt4-gallery calls writeWidgetSheets).
add_executable(zt4-widget-gallery tools/WidgetGalleryMain.cpp tools/WidgetGallery.cpp)
zt4_use_product_library(zt4-widget-gallery)
