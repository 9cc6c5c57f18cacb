#pragma once
// The program's standard output, error and input as C++ streams, each made
// when it is first used: a run that never writes to them (the window) builds
// no stream and no locale while it starts. They behave as std::cout,
// std::cerr and std::cin do with the C library's streams in step (the
// default): every write goes straight to stdout or stderr, standard error is
// unit-buffered, and both standard error and standard input flush standard
// output before they are used.
#include <iosfwd>

namespace rb::app {

std::ostream& standardOutput();
std::ostream& standardError();
std::istream& standardInput();

}  // namespace rb::app
