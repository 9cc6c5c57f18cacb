#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and UndefinedBehaviorSanitizer on)
# in build/fuzz and runs each for a while, all targets at once.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]
#
# SECONDS per target (default 30); TARGETs are names under tests/fuzz/corpus (default: all).
# Each target starts from the corpus kept in the repository, tests/fuzz/corpus/<target>, and
# adds what it finds to build/fuzz/corpus/<target>, so later runs go on from there. A failing
# input is saved as build/fuzz/artifacts/<target>-crash-*; keep it as
# tests/fuzz/corpus/<target>/regression-<fault> and write a regression test named after the
# fault. Exits non-zero when any target failed.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-30}"
shift || true
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ]; then
    echo "usage: scripts/fuzz.sh [SECONDS] [TARGET...]" >&2
    exit 2
fi
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for dir in tests/fuzz/corpus/*/; do
        targets+=("$(basename "$dir")")
    done
fi

# clang with libFuzzer's runtime, installed when missing.
bash scripts/install-deps.sh clang libclang-rt-14-dev
if ! echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }' |
    clang++ -fsanitize=fuzzer -x c++ - -o /dev/null 2>/dev/null; then
    echo "fuzz: clang++ cannot link libFuzzer (Debian: apt-get install libclang-rt-14-dev)" >&2
    exit 2
fi

build=build/fuzz
cmake -S . -B "$build" -G Ninja \
    -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DROLLBANK_FUZZ=ON -DROLLBANK_SANITIZE=ON -DROLLBANK_WERROR=ON \
    -DROLLBANK_BUILD_TESTS=OFF -DROLLBANK_BUILD_BENCH=OFF -DROLLBANK_WITH_SDL=OFF >/dev/null
cmake --build "$build" --target fuzz

# The store's target writes a file per input: memory is the fastest place for it.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
    export TMPDIR=/dev/shm
fi
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

mkdir -p "$build/artifacts" "$build/logs"
pids=()
for target in "${targets[@]}"; do
    binary="$build/fuzz_$target"
    if [ ! -x "$binary" ]; then
        echo "fuzz: no target fuzz_$target" >&2
        exit 2
    fi
    mkdir -p "$build/corpus/$target"
    options=(-max_total_time="$seconds" -print_final_stats=1 -timeout=30 -rss_limit_mb=4096
             -artifact_prefix="$build/artifacts/$target-")
    if [ -f "tests/fuzz/$target.dict" ]; then
        options+=(-dict="tests/fuzz/$target.dict")
    fi
    "$binary" "${options[@]}" "$build/corpus/$target" "tests/fuzz/corpus/$target" \
        >"$build/logs/$target.log" 2>&1 &
    pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
    target="${targets[$i]}"
    log="$build/logs/$target.log"
    if wait "${pids[$i]}"; then
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
        corpus=$(find "$build/corpus/$target" -type f | wc -l)
        echo "fuzz_$target: ${runs:-?} executions in ${seconds}s, no failure (corpus $corpus inputs)"
    else
        status=1
        echo "fuzz_$target: FAILED; the end of $log:"
        grep -v -E '^#[0-9]+' "$log" | tail -n 40
        ls "$build/artifacts/$target-"* 2>/dev/null | sed 's/^/  failing input: /'
    fi
done
exit $status
