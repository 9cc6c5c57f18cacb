// libFuzzer target: arbitrary bytes as the preference file (and its journal) when the game opens
// its store.
#include <cstddef>
#include <cstdint>

#include "fuzz/PrefsFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rb::fuzz::fuzzPreferenceFile(data, size);
    return 0;
}
