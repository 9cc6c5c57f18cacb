#include "base/Raise.h"

#include <unistd.h>

#include <cstdlib>

namespace rb {

void stopWith(const std::string& message) {
    const std::string line = message + '\n';
    (void)!::write(STDERR_FILENO, line.data(), line.size());
    std::abort();
}

}  // namespace rb
