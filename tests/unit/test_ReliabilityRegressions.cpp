// One small test per fault the fuzzers or the kill tests have found, named after the fault.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/Log.h"
#include "engine/sqlite/SqlitePreferenceStore.h"
#include "reliability/ReliabilityKit.h"

namespace rb {
namespace {

using reliability::inMemory;
using reliability::keptAside;
using reliability::readBytes;
using reliability::writeBytes;
using ::testing::HasSubstr;
using ::testing::SizeIs;

// Found by fuzzing the store's open path: a file whose header asks for a schema format this
// SQLite cannot read ("unsupported file format") was taken for a passing problem, so the game
// ran on preferences in memory at every start and never kept a setting again.
TEST(PreferenceFileFault, UnsupportedFileFormatIsKeptAsideAndAFreshStoreStarts) {
    reliability::ScratchDir dir;
    const auto file = dir.path() / "prefs.sqlite3";
    SqlitePreferenceStore::open(file)->setInt("isSoundEnabled", 1);
    std::string bytes = readBytes(file);
    ASSERT_GT(bytes.size(), 48u);
    bytes.replace(44, 4, std::string("\0\0\0\x05", 4));  // schema format number 5
    writeBytes(file, bytes);

    LogCapture log;
    auto store = SqlitePreferenceStore::open(file, std::chrono::milliseconds(100));
    ASSERT_FALSE(inMemory(store));
    ASSERT_THAT(log.lines(), SizeIs(1));
    EXPECT_THAT(log.lines()[0], HasSubstr(file.string() + " is damaged"));
    const auto aside = keptAside(file);
    ASSERT_THAT(aside, SizeIs(1));
    EXPECT_EQ(readBytes(aside[0]), bytes);

    store->setInt("isSoundEnabled", 1);
    store.reset();
    log.clear();
    auto reopened = SqlitePreferenceStore::open(file, std::chrono::milliseconds(100));
    EXPECT_FALSE(inMemory(reopened));
    EXPECT_EQ(reopened->getInt("isSoundEnabled"), 1);
    EXPECT_THAT(log.lines(), SizeIs(0));
}

}  // namespace
}  // namespace rb
