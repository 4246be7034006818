# Shared by sanitize.sh and fuzz-state.sh: clang, the sanitizer build's configuration and the
# run-time options that make every report fatal and readable.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# These builds carry debug information, for which ccache keys objects by their build folder unless told
# otherwise; then a clone at another path (as CI's is) would compile everything again.
export CCACHE_NOHASHDIR=1

SUPPRESSIONS="$ROOT/tests/sanitizers"
symbolizer="$(command -v llvm-symbolizer-14 || command -v llvm-symbolizer || true)"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:check_initialization_order=1${symbolizer:+:external_symbolizer_path=$symbolizer}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$SUPPRESSIONS/ubsan.supp${symbolizer:+:external_symbolizer_path=$symbolizer}"
export LSAN_OPTIONS="suppressions=$SUPPRESSIONS/lsan.supp:print_suppressions=0"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$SUPPRESSIONS/tsan.supp${symbolizer:+:external_symbolizer_path=$symbolizer}"

configure_sanitized() {
    local mode="$1" fuzzers=OFF
    # The fuzzer shares the address build: one instrumented product library serves both.
    [ "$mode" = address ] && fuzzers=ON
    configure -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
        -DZT4_SANITIZE="$mode" -DZT4_BUILD_FUZZERS="$fuzzers" -DZT4_BUILD_TESTS=ON -DZT4_BUILD_BENCHMARKS=OFF
}
