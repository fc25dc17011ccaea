#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (engine instrumented for coverage,
# AddressSanitizer and UndefinedBehaviorSanitizer) and runs each one for a
# bounded time, then prints executions and coverage per target.
#
#   bash tests/fuzz/run.sh                      # about a minute in all
#   FUZZ_SECONDS=600 FUZZ_JOBS=4 bash tests/fuzz/run.sh   # a longer run
#   bash tests/fuzz/run.sh fuzz_search fuzz_is_candidate  # some targets only
#
# Environment:
#   FUZZ_SECONDS    seconds per target (default 6)
#   FUZZ_JOBS       targets run at once (default 1)
#   FUZZ_BUILD_DIR  build directory (default build/fuzz)
#
# The seeds in tests/fuzz/corpus/<target>/ are only read; what the fuzzer
# finds goes to <build>/corpus/<target>/ and carries over to the next run.
# A failing input lands in <build>/artifacts/; replay it with
#   ASAN_OPTIONS=verify_asan_link_order=0 <build>/tests/fuzz/<target> <file>
# Exits 1 when a target crashes or a property fails, 0 with a SKIPPED line
# when clang or libFuzzer is missing.
set -euo pipefail
cd "$(dirname "$0")/../.."

seconds="${FUZZ_SECONDS:-6}"
jobs="${FUZZ_JOBS:-1}"
build="${FUZZ_BUILD_DIR:-build/fuzz}"

case "${1:-}" in
-h | --help)
    sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'
    exit 0
    ;;
esac
for n in "$seconds" "$jobs"; do
    if ! [[ "$n" =~ ^[1-9][0-9]*$ ]]; then
        echo "run.sh: FUZZ_SECONDS and FUZZ_JOBS must be positive whole numbers, got '$n'" >&2
        exit 2
    fi
done

skip() {
    echo "SKIPPED fuzz: $1"
    exit 0
}

command -v clang++ >/dev/null || skip "clang++ not found (apt-get install clang libclang-rt-14-dev)"
command -v clang >/dev/null || skip "clang not found"
probe_dir="$(mktemp -d)"
trap 'rm -rf "$probe_dir"' EXIT
printf '%s\n' '#include <cstddef>' '#include <cstdint>' \
    'extern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }' \
    >"$probe_dir/probe.cpp"
clang++ -fsanitize=fuzzer,address,undefined -shared-libsan "$probe_dir/probe.cpp" -o "$probe_dir/probe" \
    >/dev/null 2>&1 || skip "clang++ cannot link libFuzzer (apt-get install libclang-rt-14-dev)"

# Compile everything for coverage and the sanitizers. Link with the shared
# sanitizer runtime: the library links with --no-undefined, which the static
# runtime (carried by executables only) cannot satisfy. The runtime is found
# through an rpath, and its check that it comes first among the loaded
# libraries is switched off (libFuzzer puts libstdc++ before it; the order
# does not matter when nothing is preloaded).
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
runtime_dir="$(dirname "$(clang++ -print-file-name=libclang_rt.asan-x86_64.so)")"
link_flags="-fsanitize=address,undefined -shared-libsan -Wl,-rpath,$runtime_dir"
export ASAN_OPTIONS="verify_asan_link_order=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
mkdir -p "$build"
cmake -S . -B "$build" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    "-DCMAKE_C_FLAGS=$flags" "-DCMAKE_CXX_FLAGS=$flags" \
    "-DCMAKE_EXE_LINKER_FLAGS=$link_flags" "-DCMAKE_SHARED_LINKER_FLAGS=$link_flags" \
    -DLANTHOR_BUILD_FUZZ=ON -DLANTHOR_BUILD_TESTS=OFF -DLANTHOR_BUILD_BENCH=OFF \
    -DLANTHOR_WERROR=ON >"$build/configure.log" 2>&1 || {
    cat "$build/configure.log" >&2
    exit 1
}
cmake --build "$build" --target lanthor_fuzz -j8

if [ "$#" -gt 0 ]; then
    targets=("$@")
else
    IFS=';' read -r -a targets <"$build/tests/fuzz/targets.txt"
fi

mkdir -p "$build/artifacts" "$build/logs"
run_one() {
    local t="$1"
    local seeds="tests/fuzz/corpus/$t"
    mkdir -p "$build/corpus/$t"
    [ -d "$seeds" ] || seeds=""
    local dict=()
    if [ -f "tests/fuzz/${t#fuzz_}.dict" ]; then
        dict=(-dict="tests/fuzz/${t#fuzz_}.dict")
    fi
    # -timeout: one input taking seconds is a hang here (the largest boards
    # take milliseconds); -max_len leaves room for dense 64 x 64 boards.
    set +e
    "$build/tests/fuzz/$t" -max_total_time="$seconds" -timeout=10 -max_len=2048 \
        -artifact_prefix="$build/artifacts/$t-" -print_final_stats=1 "${dict[@]}" \
        "$build/corpus/$t" ${seeds:+"$seeds"} >"$build/logs/$t.log" 2>&1
    echo "$?" >"$build/logs/$t.rc"
}

failed=()
for t in "${targets[@]}"; do
    [ -x "$build/tests/fuzz/$t" ] || {
        echo "run.sh: no fuzz target '$t'" >&2
        exit 2
    }
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do
        wait -n || true
    done
    echo "fuzzing $t for ${seconds}s"
    rm -f "$build/logs/$t.rc"
    run_one "$t" &
done
wait
for t in "${targets[@]}"; do
    [ "$(cat "$build/logs/$t.rc" 2>/dev/null)" = 0 ] || failed+=("$t")
done

printf '\n%-22s %12s %9s %6s %7s %7s\n' target executions exec/s cov ft corpus
for t in "${targets[@]}"; do
    done_line="$(grep -E '^#[0-9]+[[:space:]]+DONE' "$build/logs/$t.log" | tail -n 1 || true)"
    if [ -z "$done_line" ]; then
        printf '%-22s %12s\n' "$t" "FAILED"
        continue
    fi
    read -r execs cov ft corp eps < <(sed -E \
        's/^#([0-9]+).*cov: ([0-9]+) ft: ([0-9]+) corp: ([0-9]+).*exec\/s: ([0-9]+).*/\1 \2 \3 \4 \5/' \
        <<<"$done_line")
    printf '%-22s %12s %9s %6s %7s %7s\n' "$t" "$execs" "$eps" "$cov" "$ft" "$corp"
done

if [ "${#failed[@]}" -gt 0 ]; then
    for t in "${failed[@]}"; do
        echo
        echo "=== $t failed; log $build/logs/$t.log ===" >&2
        grep -E 'property failed|ERROR|SUMMARY|Test unit written' "$build/logs/$t.log" >&2 || true
    done
    exit 1
fi
echo "fuzz: ${#targets[@]} targets, ${seconds}s each, no crash"
