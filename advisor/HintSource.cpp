#include "advisor/HintSource.h"

#include <atomic>

namespace rb::advisor {
namespace {
std::atomic<HintSource*> gInstalled{nullptr};
}

HintSource* HintSource::installed() {
    return gInstalled.load();
}

void HintSource::install(HintSource* source) {
    gInstalled.store(source);
}

}  // namespace rb::advisor
