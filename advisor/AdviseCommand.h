#pragma once
// `rollbank advise ...`: the best choice at one moment of a game and the
// value of every alternative, under the best-average goal and each verdict.
#include <iosfwd>
#include <string>
#include <vector>

// argv[0] is the subcommand's own name ("advise"), argv[1..] its options.
// Prints to standard output; returns 0, or 2 for a usage error (reported on
// standard error).
int runAdviseCommand(int argc, char** argv);

namespace rb::advisor {

// The same with the options (without the subcommand's name) and streams
// given.
int runAdvise(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace rb::advisor
