// Every test runs with strict callback names, whatever the build type: an
// unknown method name throws instead of writing a log line.
#include "engine/Component.h"

namespace {
const bool kStrict = [] {
    rb::setStrictNames(true);
    return true;
}();
}  // namespace
