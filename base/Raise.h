#pragma once
// Raising an error to the caller. A build with exceptions throws E with the
// message. The browser's build has none: there the message goes to standard
// error and the program stops, as it would for an exception nothing catches.
// Callers that must go on after bad input check it first instead of catching.
#include <string>

namespace rb {

// Writes the message to standard error and stops the program.
[[noreturn]] void stopWith(const std::string& message);

template <class E>
[[noreturn]] void raiseError(const std::string& message) {
#if defined(__cpp_exceptions)
    throw E(message);
#else
    stopWith(message);
#endif
}

}  // namespace rb
