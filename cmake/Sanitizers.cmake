# Sanitizer and fuzzer builds. They need clang and live in build directories of their own
# (scripts/sanitize.sh, scripts/fuzz-state.sh); the flags are set here, before any target exists,
# so the product library with its framework modules, the tests and the fuzz targets are all
# instrumented alike.
#
#   ZT4_SANITIZE=address  AddressSanitizer (with leak checking) + UndefinedBehaviorSanitizer
#   ZT4_SANITIZE=thread   ThreadSanitizer
#   ZT4_BUILD_FUZZERS=ON  libFuzzer targets (tests/fuzz); adds coverage instrumentation to everything

set(ZT4_SANITIZE "" CACHE STRING "Sanitizers to build with: empty, address (ASan + UBSan) or thread (TSan)")
set_property(CACHE ZT4_SANITIZE PROPERTY STRINGS "" address thread)
option(ZT4_BUILD_FUZZERS "Build the libFuzzer targets (clang only)" OFF)

if(ZT4_SANITIZE OR ZT4_BUILD_FUZZERS)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "ZT4_SANITIZE and ZT4_BUILD_FUZZERS need clang (configure with -DCMAKE_CXX_COMPILER=clang++-14)")
    endif()

    # Symbols and frame pointers for readable reports; the optimisation stays that of the product.
    set(zt4_sanitizer_flags -g -fno-omit-frame-pointer)

    if(ZT4_SANITIZE STREQUAL "address")
        # UBSan stays recoverable so that its suppression file works; UBSAN_OPTIONS=halt_on_error=1
        # (set by the scripts) still stops at the first report that is not suppressed.
        list(APPEND zt4_sanitizer_flags -fsanitize=address,undefined)
    elseif(ZT4_SANITIZE STREQUAL "thread")
        list(APPEND zt4_sanitizer_flags -fsanitize=thread)
    elseif(ZT4_SANITIZE)
        message(FATAL_ERROR "ZT4_SANITIZE must be empty, address or thread, not '${ZT4_SANITIZE}'")
    endif()

    add_compile_options(${zt4_sanitizer_flags})
    add_link_options(${zt4_sanitizer_flags})

    if(ZT4_BUILD_FUZZERS)
        # Coverage for the fuzzer's guidance everywhere; only fuzz targets link libFuzzer itself, and
        # other executables get the sanitizer runtime's empty coverage hooks.
        add_compile_options(-fsanitize=fuzzer-no-link)
    endif()
endif()
