// The preference store when the game is killed while it writes. A child process writes an
// endless sequence of numbered values through SqlitePreferenceStore and reports each write
// after it has returned; the parent kills it with SIGKILL at a random moment (while it opens
// the store, between writes or inside one), then opens the store itself. The store must open
// without a word in the log, keep no file aside, and hold exactly what the reported writes
// left, plus at most the one write that was under way.
//
// 30 kills by default; ROLLBANK_KILL_ROUNDS=N runs N (the long form runs 1000 or more), and
// ROLLBANK_KILL_SEED=S replays the same choice of kill moments (the timing itself cannot be
// replayed).
#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/Log.h"
#include "engine/sqlite/SqlitePreferenceStore.h"
#include "reliability/ReliabilityKit.h"

namespace rb {
namespace {

namespace fs = std::filesystem;
using reliability::inMemory;
using reliability::keptAside;

// Keys k0..k7: k0-k3 hold integers, k4-k5 texts (some long enough for overflow pages), k6-k7
// floats. The value written by write number `seq` goes to key seq % 8 and encodes seq.
constexpr int kKeys = 8;

std::string keyOf(int64_t seq) {
    return "k" + std::to_string(seq % kKeys);
}

enum class Kind { Int, Text, Float };

Kind kindOf(int64_t seq) {
    const int64_t k = seq % kKeys;
    return k < 4 ? Kind::Int : k < 6 ? Kind::Text : Kind::Float;
}

std::string textFor(int64_t seq) {
    const size_t length = static_cast<size_t>((seq * 7919) % 6000);
    return std::to_string(seq) + ":" + std::string(length, static_cast<char>('a' + seq % 26));
}

void writeValue(PreferenceStore& store, int64_t seq) {
    switch (kindOf(seq)) {
        case Kind::Int:
            store.setInt(keyOf(seq), static_cast<int32_t>(seq));
            break;
        case Kind::Text:
            store.setText(keyOf(seq), textFor(seq));
            break;
        case Kind::Float:
            store.setFloat(keyOf(seq), static_cast<float>(seq));
            break;
    }
}

// The write number a stored value encodes; nullopt for a missing key, -1 for a value that no
// write made.
std::optional<int64_t> readSeq(const PreferenceStore& store, int key) {
    const std::string name = "k" + std::to_string(key);
    if (!store.hasKey(name)) {
        return std::nullopt;
    }
    if (key < 4) {
        if (const auto v = store.getInt(name)) {
            return *v;
        }
    } else if (key < 6) {
        if (const auto v = store.getText(name)) {
            const auto colon = v->find(':');
            if (colon != std::string::npos) {
                const int64_t seq = std::stoll(v->substr(0, colon));
                if (*v == textFor(seq)) {
                    return seq;
                }
            }
        }
    } else if (const auto v = store.getFloat(name)) {
        return static_cast<int64_t>(*v);
    }
    return -1;
}

using Model = std::array<std::optional<int64_t>, kKeys>;

// What a child says through the pipe: a write number after the write returned, or a failure.
constexpr int64_t kChildLogged = -1;   // the store wrote a log line: a write failed
constexpr int64_t kChildNoStore = -2;  // the store did not open on the file

// The child's whole life: open, then write and report until killed.
[[noreturn]] void writeForever(const fs::path& file, int64_t firstSeq, int reportFd) {
    Log::setSink([reportFd](LogLevel, std::string_view) {
        reliability::sendReport<int64_t>(reportFd, kChildLogged);
        ::_exit(3);
    });
    auto store = SqlitePreferenceStore::open(file);
    if (inMemory(store)) {
        reliability::sendReport<int64_t>(reportFd, kChildNoStore);
        ::_exit(4);
    }
    for (int64_t seq = firstSeq;; ++seq) {
        writeValue(*store, seq);
        reliability::sendReport<int64_t>(reportFd, seq);
    }
}

struct Round {
    int64_t lastReported = -1;  // the last write that returned, or -1 for none
    std::string problem;        // what went wrong in the child, if anything
};

// Starts a writer on `file`, lets `reportsBeforeKill` writes return, waits `extra`, kills it.
Round killWriter(const fs::path& file, int64_t firstSeq, int reportsBeforeKill,
                 std::chrono::microseconds extra) {
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        return {-1, "pipe failed"};
    }
    std::cout.flush();
    std::cerr.flush();
    const pid_t pid = ::fork();
    if (pid < 0) {
        return {-1, "fork failed"};
    }
    if (pid == 0) {
        ::close(pipeFds[0]);
        writeForever(file, firstSeq, pipeFds[1]);
    }
    ::close(pipeFds[1]);

    Round round;
    const auto take = [&round](int64_t report) {
        if (report == kChildLogged) {
            round.problem = "a write in the child failed and was logged";
        } else if (report == kChildNoStore) {
            round.problem = "the child's store did not open on the file";
        } else {
            round.lastReported = report;
        }
    };
    for (int i = 0; i < reportsBeforeKill && round.problem.empty(); ++i) {
        const auto report = reliability::readReport<int64_t>(pipeFds[0]);
        if (!report) {
            break;
        }
        take(*report);
    }
    if (extra.count() > 0) {
        std::this_thread::sleep_for(extra);
    }
    ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Whatever the child reported before it died is still in the pipe.
    while (const auto report = reliability::readReport<int64_t>(pipeFds[0])) {
        take(*report);
    }
    ::close(pipeFds[0]);
    if (round.problem.empty() && !(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)) {
        round.problem =
            WIFEXITED(status)
                ? "the child exited by itself with status " + std::to_string(WEXITSTATUS(status))
                : "the child died of signal " + std::to_string(WTERMSIG(status));
    }
    return round;
}

int roundsWanted() {
    if (const char* env = std::getenv("ROLLBANK_KILL_ROUNDS"); env != nullptr && *env != '\0') {
        return std::max(1, std::atoi(env));
    }
    return 30;
}

uint32_t seedWanted() {
    if (const char* env = std::getenv("ROLLBANK_KILL_SEED"); env != nullptr && *env != '\0') {
        return static_cast<uint32_t>(std::strtoul(env, nullptr, 10));
    }
    return std::random_device{}();
}

std::string describe(const Model& model) {
    std::string text;
    for (int k = 0; k < kKeys; ++k) {
        text += " k" + std::to_string(k) + "=" +
                (model[static_cast<size_t>(k)] ? std::to_string(*model[static_cast<size_t>(k)])
                                               : std::string("missing"));
    }
    return text;
}

TEST(PrefsCrash, EveryReturnedWriteSurvivesAKillAtAnyMoment) {
    const int rounds = roundsWanted();
    const uint32_t seed = seedWanted();
    SCOPED_TRACE("ROLLBANK_KILL_SEED=" + std::to_string(seed));
    std::mt19937 random(seed);

    reliability::ScratchDir dir;
    const fs::path file = dir.path() / "prefs.sqlite3";
    Model model;  // what the store held after the last round
    int64_t nextSeq = 1;
    int committedUnreported = 0;
    int hotJournals = 0;

    for (int r = 0; r < rounds; ++r) {
        SCOPED_TRACE("round " + std::to_string(r));
        // Now and then the game starts with no file, so kills also land while it is created.
        if (r % 10 == 9) {
            for (const char* suffix : {"", "-journal"}) {
                fs::remove(file.string() + suffix);
            }
            model = Model{};
        }
        const int reports = std::uniform_int_distribution<int>(0, 24)(random);
        const auto extra = std::chrono::microseconds(
            std::uniform_int_distribution<int>(0, 4)(random) == 0 ? 0 : random() % 3000);

        const int64_t firstSeq = nextSeq;
        const Round round = killWriter(file, firstSeq, reports, extra);
        ASSERT_EQ(round.problem, "");

        // What the reported writes left, and the one write that may have been under way.
        Model expected = model;
        for (int64_t seq = firstSeq; seq <= round.lastReported; ++seq) {
            expected[static_cast<size_t>(seq % kKeys)] = seq;
        }
        const int64_t inFlight = round.lastReported < 0 ? firstSeq : round.lastReported + 1;

        // A journal with content means the kill landed inside a transaction: opening must roll
        // it back.
        std::error_code noJournal;
        if (fs::file_size(file.string() + "-journal", noJournal) > 0 && !noJournal) {
            ++hotJournals;
        }
        LogCapture log;
        {
            auto store = SqlitePreferenceStore::open(file);
            ASSERT_FALSE(inMemory(store));
            Model found;
            for (int k = 0; k < kKeys; ++k) {
                found[static_cast<size_t>(k)] = readSeq(*store, k);
            }
            bool matches = true;
            for (int k = 0; k < kKeys; ++k) {
                const auto want = expected[static_cast<size_t>(k)];
                const auto got = found[static_cast<size_t>(k)];
                if (got != want && !(k == inFlight % kKeys && got == inFlight)) {
                    matches = false;
                }
            }
            ASSERT_TRUE(matches) << "after write " << round.lastReported << " returned\n"
                                 << "expected:" << describe(expected)
                                 << "\nfound:   " << describe(found) << "\n(or write " << inFlight
                                 << " as well)";
            if (found[static_cast<size_t>(inFlight % kKeys)] == inFlight) {
                ++committedUnreported;
            }
            model = found;
        }
        EXPECT_THAT(log.lines(), ::testing::SizeIs(0));
        EXPECT_THAT(keptAside(file), ::testing::SizeIs(0));
        if (HasFailure()) {
            return;
        }
        nextSeq = inFlight + 1;
    }
    std::cout << "survived " << rounds << " kills; " << hotJournals
              << " left a transaction half done, " << committedUnreported
              << " came after a write had committed but before it could be reported\n";
}

}  // namespace
}  // namespace rb
