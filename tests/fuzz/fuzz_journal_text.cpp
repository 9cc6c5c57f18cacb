// libFuzzer target: arbitrary bytes as the journal texts the browser keeps in its storage.
#include <cstddef>
#include <cstdint>

#include "fuzz/JournalTextFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rb::fuzz::fuzzJournalText(data, size);
    return 0;
}
