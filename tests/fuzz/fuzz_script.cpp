// libFuzzer target: arbitrary bytes as lines of an automation script on a fresh headless game.
#include <cstddef>
#include <cstdint>

#include "fuzz/ScriptFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rb::fuzz::fuzzScript(data, size);
    return 0;
}
