#!/usr/bin/env bash
# The long forms of the reliability checks, whose short forms run in ctest and CI:
#   fuzz     every libFuzzer target for N minutes (scripts/fuzz.sh)
#   kills    the preference store killed while writing, N times (test_PrefsCrash)
#   monkey   N random actions on the game table (every test named *Monkey*)
# The kill and monkey runs use the dev build (AddressSanitizer, UndefinedBehaviorSanitizer,
# leak detection).
#
#   scripts/long-checks.sh [--fuzz-minutes N] [--kills N] [--monkey-actions N] [CHECK...]
#
# Defaults: 10 fuzz minutes per target, 1000 kills, 1000000 monkey actions, all three checks.
# Exits non-zero when any check failed; the figures of each are printed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."

fuzz_minutes=10
kills=1000
monkey_actions=1000000
checks=()
while [ $# -gt 0 ]; do
    case "$1" in
        --fuzz-minutes) fuzz_minutes="$2"; shift 2 ;;
        --kills) kills="$2"; shift 2 ;;
        --monkey-actions) monkey_actions="$2"; shift 2 ;;
        fuzz|kills|monkey) checks+=("$1"); shift ;;
        -h|--help) sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "long-checks: unknown argument '$1' (see --help)" >&2; exit 2 ;;
    esac
done
[ ${#checks[@]} -eq 0 ] && checks=(fuzz kills monkey)

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
logs=build/long-checks
mkdir -p "$logs"

dev_build() {
    cmake --preset dev >/dev/null
    cmake --build --preset dev
}

summary=()
status=0
for check in "${checks[@]}"; do
    echo "== $check"
    case "$check" in
        fuzz)
            if bash scripts/fuzz.sh $((fuzz_minutes * 60)) | tee "$logs/fuzz.log"; then
                summary+=("fuzz: $(grep '^fuzz_' "$logs/fuzz.log" | paste -sd ';' -)")
            else
                summary+=("fuzz: FAILED (see $logs/fuzz.log)")
                status=1
            fi
            ;;
        kills)
            dev_build
            if ROLLBANK_KILL_ROUNDS="$kills" ./build/dev/tests/test_PrefsCrash \
                --gtest_filter='PrefsCrash.*' 2>&1 | tee "$logs/kills.log" &&
                grep -q '^\[  PASSED  \]' "$logs/kills.log"; then
                summary+=("kills: $(grep '^survived' "$logs/kills.log")")
            else
                summary+=("kills: FAILED (see $logs/kills.log)")
                status=1
            fi
            ;;
        monkey)
            dev_build
            : >"$logs/monkey.log"
            found=0
            for binary in build/dev/tests/test_*; do
                [ -x "$binary" ] || continue
                if ! "$binary" --gtest_list_tests --gtest_filter='*Monkey*' 2>/dev/null |
                    grep -q '^  '; then
                    continue
                fi
                found=1
                echo "-- $binary" | tee -a "$logs/monkey.log"
                if ! ROLLBANK_MONKEY_ACTIONS="$monkey_actions" "$binary" \
                    --gtest_filter='*Monkey*' 2>&1 | tee -a "$logs/monkey.log" ||
                    ! tail -n 5 "$logs/monkey.log" | grep -q '^\[  PASSED  \]'; then
                    status=1
                    summary+=("monkey: $binary FAILED (see $logs/monkey.log)")
                fi
            done
            if [ $found -eq 0 ]; then
                summary+=("monkey: no test named *Monkey* in build/dev/tests")
                status=1
            elif ! printf '%s\n' "${summary[@]}" | grep -q '^monkey: .*FAILED'; then
                reached=$(grep '^reached:' "$logs/monkey.log" | paste -sd ';' -)
                summary+=("monkey: $monkey_actions actions asked of each, all passed; $reached")
            fi
            ;;
    esac
done

echo "== figures"
printf '%s\n' "${summary[@]}"
exit $status
