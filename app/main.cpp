// Rollbank's entry point: picks a back end and starts the first scene.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "automation/Automation.h"
#include "engine/Engine.h"
#include "engine/headless/HeadlessBackend.h"
#include "engine/sqlite/SqlitePreferenceStore.h"
#include "scenes/Scenes.h"
#include "services/PreferenceManager.h"

#ifndef ROLLBANK_VERSION
#define ROLLBANK_VERSION "dev"
#endif

namespace {

constexpr const char* kUsage = R"(Usage: rollbank [options]

Options:
  --headless           run without a window on the fixed 60 Hz clock
  --script FILE        with --headless: run the commands in FILE ("-" reads
                       standard input), one per line
  --seed N             seed of the random source (default 1)
  --prefs PATH         preference store file (default:
                       $XDG_DATA_HOME/rollbank/prefs.sqlite3)
  --help               show this text
  --version            show the version

Automation commands (one per line, # starts a comment):
  throw F1 ... Fn      queue faces for the next thrown dice
  tap cup|collect|sound|popup|quit-yes|quit-no|play-again|play
  tap board K          tap the K-th die on the board (0-based)
  tap row R K          tap the K-th die of row R (1..6)
  back                 press the back key
  wait S               run S seconds
  state                print the state as one line of JSON
)";

struct Options {
    bool headless = false;
    std::optional<std::string> script;
    uint64_t seed = 1;
    std::optional<std::string> prefs;
};

int usageError(const std::string& message) {
    std::cerr << "rollbank: " << message << "\nTry 'rollbank --help'.\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string v;
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (arg == "--version") {
            std::cout << "rollbank " << ROLLBANK_VERSION << "\n";
            return 0;
        } else if (arg == "--headless") {
            opt.headless = true;
        } else if (arg == "--script") {
            if (!value(v)) {
                return usageError("--script needs a file");
            }
            opt.script = v;
        } else if (arg == "--seed") {
            if (!value(v)) {
                return usageError("--seed needs a number");
            }
            char* end = nullptr;
            errno = 0;
            const unsigned long long seed = std::strtoull(v.c_str(), &end, 10);
            if (v.empty() || *end != '\0' || errno != 0 || v[0] == '-') {
                return usageError("--seed needs a non-negative whole number");
            }
            opt.seed = seed;
        } else if (arg == "--prefs") {
            if (!value(v)) {
                return usageError("--prefs needs a path");
            }
            opt.prefs = v;
        } else {
            return usageError("unknown option '" + std::string(arg) + "'");
        }
    }

    auto store = rb::SqlitePreferenceStore::open(opt.prefs ? std::filesystem::path(*opt.prefs)
                                                           : rb::defaultPreferencePath());
    rb::PreferenceManager::bind(store.get());

    rb::Engine engine(opt.seed);
    rb::RecordingAudio silence;
    engine.setAudio(&silence);
    rb::registerScenes(engine);

    int status = 0;
    {
        std::ifstream file;
        std::istream* in = &std::cin;
        if (opt.script && *opt.script != "-") {
            file.open(*opt.script);
            if (!file) {
                rb::PreferenceManager::bind(nullptr);
                return usageError("cannot read script '" + *opt.script + "'");
            }
            in = &file;
        }
        if (!opt.headless) {
            std::cerr << "rollbank: this build has no window yet; playing headless. Type commands"
                         " (see --help), e.g. 'tap play', 'tap cup', 'wait 1', 'state'.\n";
        }
        engine.loadScene(0);
        rb::ScriptRunner runner(engine, std::cout);
        status = runner.runStream(*in, std::cerr);
    }
    rb::PreferenceManager::bind(nullptr);
    return status;
}
