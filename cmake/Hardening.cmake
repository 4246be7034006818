# The hardening Debian builds its own packages with: glibc's checked string and memory functions, and
# relocations resolved at load and then made read-only. Neither touches the arithmetic, so every golden
# render keeps its bits. The sanitizer builds go without: AddressSanitizer replaces those same functions.
# MinGW has neither (its checked functions need libssp, and PE files have no such relocations).
if(NOT ZT4_SANITIZE AND NOT ZT4_BUILD_FUZZERS AND NOT WIN32)
    # glibc checks nothing, and warns, without optimisation.
    add_compile_definitions($<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>)
    add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()
