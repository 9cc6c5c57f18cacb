// Rollbank's entry point: picks a back end and starts the first scene.
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "advisor/AdviseCommand.h"
#include "advisor/Solver.h"
#include "automation/Automation.h"
#include "engine/Engine.h"
#include "engine/headless/HeadlessBackend.h"
#include "engine/sqlite/SqlitePreferenceStore.h"
#include "scenes/Scenes.h"
#include "services/AdNetworks.h"
#include "services/PreferenceManager.h"
#include "services/SimulatedAdNetworks.h"

#ifdef ROLLBANK_HAVE_SDL
#include "engine/sdl/DesktopWindow.h"
#include "engine/sdl/KeyboardPlay.h"
#include "engine/sdl/Screenshot.h"
#endif

#ifndef ROLLBANK_VERSION
#define ROLLBANK_VERSION "dev"
#endif

namespace {

constexpr const char* kUsage = R"(Usage: rollbank [options]

Without options the game opens in a window.

Options:
  --headless           run without a window on the fixed 60 Hz clock
  --script FILE        run the commands in FILE ("-" reads standard input),
                       one per line; with --headless or --screenshot the run
                       ends with the script, in a window play goes on after it
  --seed N             seed of the random source (default 1)
  --prefs PATH         preference store file (default:
                       $XDG_DATA_HOME/rollbank/prefs.sqlite3)
  --screenshot FILE    run the script (if any) headless, then write the last
                       frame as a PNG picture; needs no display
  --size WxH           size in pixels of the window (default: to fit the
                       display) or of the screenshot (default 720x1280)
  --timing             log the time to the first frame, frame times and the
                       peak memory (window)
  --quit-after-first-frame
                       close the window once its first frame is shown
                       (start-up figures)
  --ads fill|nofill|fail
                       how the stand-in ad networks answer (default fill)
  --help               show this text
  --version            show the version

Automation commands (one per line, # starts a comment):
  throw F1 ... Fn      queue faces for the next thrown dice
  tap cup|collect|sound|popup|quit-yes|quit-no|play-again|play|hint|hint-goal|ad-close
  tap board K          tap the K-th die on the board (0-based)
  tap row R K          tap the K-th die of row R (1..6)
  back                 press the back key
  wait S               run S seconds
  state                print the state as one line of JSON

  rollbank advise ...  the strategy advisor (rollbank advise --help)
)";

struct Options {
    bool headless = false;
    std::optional<std::string> script;
    uint64_t seed = 1;
    std::optional<std::string> prefs;
    std::optional<std::string> screenshot;
    int width = 0, height = 0;
    bool timing = false;
    bool quitAfterFirstFrame = false;
};

int usageError(const std::string& message) {
    std::cerr << "rollbank: " << message << "\nTry 'rollbank --help'.\n";
    return 2;
}

// "WxH" with both sides from 16 to 8192 pixels.
bool parseSize(const std::string& v, int& w, int& h) {
    const size_t x = v.find('x');
    if (x == std::string::npos) {
        return false;
    }
    char* end = nullptr;
    const long pw = std::strtol(v.c_str(), &end, 10);
    if (end != v.c_str() + x) {
        return false;
    }
    const long ph = std::strtol(v.c_str() + x + 1, &end, 10);
    if (*end != '\0' || x + 1 == v.size()) {
        return false;
    }
    if (pw < 16 || ph < 16 || pw > 8192 || ph > 8192) {
        return false;
    }
    w = static_cast<int>(pw);
    h = static_cast<int>(ph);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    [[maybe_unused]] const auto started = std::chrono::steady_clock::now();
    if (argc > 1 && std::string_view(argv[1]) == "advise") {
        return runAdviseCommand(argc - 1, argv + 1);
    }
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
#ifdef ROLLBANK_HAVE_SDL
            std::cout << "\nKeys in the window:\n" << rb::sdl::kKeyHelp;
            std::cout << "A mouse click or a touch is a tap.\n";
#endif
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
        } else if (arg == "--screenshot") {
            if (!value(v) || v.empty()) {
                return usageError("--screenshot needs a file");
            }
            opt.screenshot = v;
        } else if (arg == "--size") {
            if (!value(v) || !parseSize(v, opt.width, opt.height)) {
                return usageError("--size needs WIDTHxHEIGHT in pixels, e.g. 720x1280");
            }
        } else if (arg == "--timing") {
            opt.timing = true;
        } else if (arg == "--quit-after-first-frame") {
            opt.quitAfterFirstFrame = true;
        } else if (arg == "--ads") {
            if (!value(v) || !rb::parseAdFill(v)) {
                return usageError("--ads needs fill, nofill or fail");
            }
            rb::setDefaultAdFill(*rb::parseAdFill(v));
        } else {
            return usageError("unknown option '" + std::string(arg) + "'");
        }
    }
#ifndef ROLLBANK_HAVE_SDL
    if (opt.screenshot) {
        return usageError("this build has no drawing back end; --screenshot is not available");
    }
#endif

    auto store = rb::SqlitePreferenceStore::open(opt.prefs ? std::filesystem::path(*opt.prefs)
                                                           : rb::defaultPreferencePath());
    rb::PreferenceManager::bind(store.get());

    rb::Engine engine(opt.seed);
    rb::RecordingAudio silence;
    engine.setAudio(&silence);
    rb::registerScenes(engine);

    int status = 0;
    bool loaded = false;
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
#ifdef ROLLBANK_HAVE_SDL
        if (opt.screenshot) {
            engine.loadScene(0);
            if (opt.script) {
                rb::ScriptRunner runner(engine, std::cout);
                status = runner.runStream(*in, std::cerr);
            }
            if (status == 0) {
                const std::string error = rb::sdl::writeScreenshot(
                    engine, *opt.screenshot, opt.width > 0 ? opt.width : 720,
                    opt.height > 0 ? opt.height : 1280);
                if (!error.empty()) {
                    std::cerr << "rollbank: " << error << "\n";
                    status = 1;
                }
            }
            rb::PreferenceManager::bind(nullptr);
            return status;
        }
        if (!opt.headless) {
            rb::sdl::WindowOptions wo;
            wo.width = opt.width;
            wo.height = opt.height;
            wo.timing = opt.timing;
            wo.quitAfterFirstFrame = opt.quitAfterFirstFrame;
            wo.started = started;
            std::string error;
            wo.preload = rb::effectClips();
            // The hint's tables are solved in the background while the player
            // looks at the title screen.
            rb::advisor::Solution::prepareShared();
            engine.loadScene(0);
            loaded = true;
            if (auto window = rb::sdl::DesktopWindow::open(engine, wo, error)) {
                if (opt.script) {
                    rb::ScriptRunner runner(engine, std::cout);
                    status = runner.runStream(*in, std::cerr);
                }
                if (status == 0 && !engine.quitRequested()) {
                    window->run(engine);
                }
                window.reset();
                rb::PreferenceManager::bind(nullptr);
                return status;
            }
            std::cerr << "rollbank: " << error << "; playing headless. Type commands (see --help),"
                      << " e.g. 'tap play', 'tap cup', 'wait 1', 'state'.\n";
        }
#else
        if (!opt.headless) {
            std::cerr << "rollbank: this build has no window yet; playing headless. Type commands"
                         " (see --help), e.g. 'tap play', 'tap cup', 'wait 1', 'state'.\n";
        }
#endif
        if (!loaded) {
            engine.loadScene(0);
        }
        rb::ScriptRunner runner(engine, std::cout);
        status = runner.runStream(*in, std::cerr);
    }
    rb::PreferenceManager::bind(nullptr);
    return status;
}
