// windows.h, which the framework includes first, defines boolean; libjpeg-turbo's Windows jconfig.h then
// leaves out its own typedef, and the framework includes jpeglib.h inside a namespace of its own, where
// the library's declarations would find no boolean.
#include_next <jpeglib.h>
typedef ::boolean boolean;
