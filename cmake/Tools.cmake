add_executable(zt4-render tools/RenderMain.cpp tools/DemoSignal.cpp tools/RenderOptions.cpp)
zt4_use_product_library(zt4-render)

add_executable(zt4-gallery tools/GalleryMain.cpp tools/TextureGallery.cpp tools/WidgetGallery.cpp)
zt4_use_product_library(zt4-gallery)

add_executable(zt4-icon tools/IconMain.cpp)
zt4_use_product_library(zt4-icon)
