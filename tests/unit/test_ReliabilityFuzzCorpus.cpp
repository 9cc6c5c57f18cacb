// Every input kept in the fuzz corpora, replayed through the same checks the fuzz targets
// make, in every build: an input that once broke a promise keeps being tried. A broken promise
// aborts with its description on standard error.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/PrefsFuzz.h"
#include "fuzz/ScriptFuzz.h"
#include "reliability/ReliabilityKit.h"

namespace rb {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> corpus(const char* target) {
    std::vector<std::string> names;
    const fs::path dir = reliability::sourceDir() / "tests" / "fuzz" / "corpus" / target;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(dir, error)) {
        if (entry.is_regular_file()) {
            names.push_back(entry.path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string corpusFile(const char* target, const std::string& name) {
    return reliability::readBytes(reliability::sourceDir() / "tests" / "fuzz" / "corpus" / target /
                                  name);
}

std::string testName(const ::testing::TestParamInfo<std::string>& info) {
    std::string name = info.param;
    std::replace_if(
        name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); },
        '_');
    return name;
}

const uint8_t* bytesOf(const std::string& s) {
    return reinterpret_cast<const uint8_t*>(s.data());
}

class ScriptCorpus : public ::testing::TestWithParam<std::string> {};

TEST_P(ScriptCorpus, KeepsEveryPromise) {
    const std::string input = corpusFile("script", GetParam());
    fuzz::fuzzScript(bytesOf(input), input.size());
}

INSTANTIATE_TEST_SUITE_P(Inputs, ScriptCorpus, ::testing::ValuesIn(corpus("script")), testName);

class PrefsOpenCorpus : public ::testing::TestWithParam<std::string> {};

TEST_P(PrefsOpenCorpus, KeepsEveryPromise) {
    const std::string input = corpusFile("prefs_open", GetParam());
    fuzz::fuzzPreferenceFile(bytesOf(input), input.size());
}

INSTANTIATE_TEST_SUITE_P(Inputs, PrefsOpenCorpus, ::testing::ValuesIn(corpus("prefs_open")),
                         testName);

TEST(FuzzCorpus, BothCorporaHoldSeeds) {
    EXPECT_GE(corpus("script").size(), 5u);
    EXPECT_GE(corpus("prefs_open").size(), 5u);
}

}  // namespace
}  // namespace rb
