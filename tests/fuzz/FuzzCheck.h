#pragma once
// What every fuzz target does when an input breaks a promise: say which one, on standard
// error, and abort, so libFuzzer keeps the input and the corpus replay test fails.
#include <cstdio>
#include <cstdlib>
#include <string>

namespace rb::fuzz {

[[noreturn]] inline void fail(const std::string& what) {
    std::fprintf(stderr, "fuzz invariant broken: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

inline void check(bool holds, const std::string& what) {
    if (!holds) {
        fail(what);
    }
}

}  // namespace rb::fuzz
