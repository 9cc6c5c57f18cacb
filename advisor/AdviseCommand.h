#pragma once
// `rollbank advise ...`: the best choice at one moment of a game and the
// value of every alternative, under the best-average goal and each verdict.
#include <iosfwd>
#include <string>
#include <vector>

namespace rb::advisor {

// `args` are the options after the subcommand's name. Prints to `out`;
// returns 0, or 2 for a usage error (reported on `err`).
int runAdvise(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace rb::advisor
