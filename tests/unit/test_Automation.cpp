// The automation script runner's refusals: what a malformed or oversized
// command says, and a state line the output does not take.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "unit/RefusingOutput.h"
#include "unit/TableFixture.h"

namespace rb::table_test {
namespace {

class Automation : public TableTest {};

struct LongLine {
    std::string line;
    std::string message;  // the beginning of the error line
};

// A malformed line was once echoed twice in full: a 100 MB line gave 200 MB
// of error output.
TEST_F(Automation, MalformedLongLineIsQuotedByItsBeginningOnly) {
    const std::string longWord(100000, 'x');
    const std::string quoted = std::string(60, 'x') + "...";
    const std::vector<LongLine> cases = {
        {longWord, "line 1: unknown command \"" + quoted + "\": " + quoted},
        {"tap " + longWord,
         "line 1: unknown tap target \"" + quoted + "\": tap " + std::string(56, 'x') + "..."},
        {"throw 1 " + longWord,
         "line 1: a face is a number from 1 to 6, not \"" + quoted + "\": throw 1 "},
    };
    for (const auto& c : cases) {
        std::istringstream in(c.line + "\nstate\n");
        std::ostringstream err;
        EXPECT_EQ(mRunner->runStream(in, err), 2);
        EXPECT_EQ(err.str().rfind(c.message, 0), 0u) << err.str().substr(0, 300);
        EXPECT_LT(err.str().size(), 300u);
    }
    // A short line is quoted as it stands.
    std::istringstream in("tap cupp\n");
    std::ostringstream err;
    EXPECT_EQ(mRunner->runStream(in, err), 2);
    EXPECT_EQ(err.str(), "line 1: unknown tap target \"cupp\": tap cupp\n");
}

std::string throwCommand(size_t faces) {
    std::string line = "throw";
    for (size_t i = 0; i < faces; ++i) {
        line += " 5";
    }
    return line;
}

// The face queue once grew without bound (50 million faces took 238 MB).
TEST_F(Automation, FaceQueueIsBoundedWithAClearError) {
    EXPECT_EQ(mRunner->runLine(throwCommand(QueuedFaces::kCapacity + 1)),
              ScriptRunner::Outcome::Malformed);
    EXPECT_EQ(QueuedFaces::size(engine()), 0u) << "a refused throw queues nothing";
    EXPECT_EQ(mRunner->runLine(throwCommand(QueuedFaces::kCapacity - 1)),
              ScriptRunner::Outcome::Continue);
    EXPECT_EQ(mRunner->runLine("throw 1"), ScriptRunner::Outcome::Continue);
    EXPECT_EQ(mRunner->runLine("throw 1"), ScriptRunner::Outcome::Malformed);
    EXPECT_EQ(mRunner->error(), "at most 10000 faces wait at once; 10000 are queued");
    EXPECT_EQ(QueuedFaces::size(engine()), QueuedFaces::kCapacity);
}

// A state the output did not take (a full disk, a closed pipe) once went
// unnoticed and the run exited 0.
TEST_F(Automation, StateTheOutputDoesNotTakeStopsTheRunWithStatus1) {
    test::RefusingOutput out;
    ScriptRunner runner(engine(), out);
    std::istringstream in("tap play\nstate\nstate\n");
    std::ostringstream err;
    EXPECT_EQ(runner.runStream(in, err), 1);
    EXPECT_EQ(err.str().rfind("line 2: cannot write the state", 0), 0u) << err.str();
}

}  // namespace
}  // namespace rb::table_test
