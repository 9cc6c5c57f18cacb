// Rollbank's entry point: picks a back end and starts the first scene.
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "advisor/AdviseCommand.h"
#include "advisor/Solver.h"
#include "app/CommandLine.h"
#include "automation/Automation.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/headless/HeadlessBackend.h"
#include "engine/sqlite/SqlitePreferenceStore.h"
#include "scenes/Scenes.h"
#include "services/AdNetworks.h"
#include "services/PreferenceManager.h"
#include "services/SimulatedAdNetworks.h"
#include "table/GameScene.h"

#ifdef ROLLBANK_HAVE_SDL
#include "engine/sdl/DesktopWindow.h"
#include "engine/sdl/Screenshot.h"
#include "table/KeyboardPlay.h"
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
  --seed N             seed of the random source: the same seed deals the same
                       dice (default: 1 with --headless or --screenshot, so
                       that scripts replay; in the window a fresh seed from
                       the system at every launch, logged at start)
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

int usageError(const std::string& message) {
    std::cerr << "rollbank: " << message << "\nTry 'rollbank --help'.\n";
    return 2;
}

// 0 once everything written has reached standard output; otherwise says so: 1.
int stdoutWritten() {
    errno = 0;
    std::cout.flush();
    if (std::cout) {
        return 0;
    }
    const int error = errno;
    std::cerr << "rollbank: cannot write to standard output" << (error != 0 ? ": " : "")
              << (error != 0 ? std::strerror(error) : "") << "\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    [[maybe_unused]] const auto started = std::chrono::steady_clock::now();
    if (argc > 1 && std::string_view(argv[1]) == "advise") {
        const int status = runAdviseCommand(argc - 1, argv + 1);
        return status == 0 ? stdoutWritten() : status;
    }
    auto parsed = rb::app::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (const auto* error = std::get_if<std::string>(&parsed)) {
        return usageError(*error);
    }
    const rb::app::Options& opt = std::get<rb::app::Options>(parsed);
    if (opt.help) {
        std::cout << kUsage;
#ifdef ROLLBANK_HAVE_SDL
        std::cout << "\nKeys in the window:\n" << rb::kKeyHelp;
        std::cout << "A mouse click or a touch is a tap.\n";
#endif
        return stdoutWritten();
    }
    if (opt.version) {
        std::cout << "rollbank " << ROLLBANK_VERSION << "\n";
        return stdoutWritten();
    }
#ifndef ROLLBANK_HAVE_SDL
    if (opt.screenshot) {
        return usageError("this build has no drawing back end; --screenshot is not available");
    }
#endif
    // The script is opened before the preference store, so that a usage
    // error leaves the disk as it was.
    std::ifstream file;
    std::istream* in = &std::cin;
    if (opt.script && *opt.script != "-") {
        std::error_code ec;
        if (std::filesystem::is_directory(*opt.script, ec)) {
            return usageError("cannot read script '" + *opt.script + "': it is a directory");
        }
        file.open(*opt.script);
        if (!file) {
            return usageError("cannot read script '" + *opt.script + "'");
        }
        in = &file;
    }
    if (opt.ads) {
        rb::setDefaultAdFill(*opt.ads);
    }
    const uint64_t seed = rb::app::chooseSeed(opt, [] {
        const uint64_t fresh = rb::app::systemSeed();
        const std::string n = std::to_string(fresh);
        rb::Log::info("Random seed: " + n + " (--seed " + n + " deals the same dice again)");
        return fresh;
    });

    auto store = rb::SqlitePreferenceStore::open(opt.prefs ? std::filesystem::path(*opt.prefs)
                                                           : rb::defaultPreferencePath());
    const rb::PreferenceBinding binding(store.get());

    rb::Engine engine(seed);
    rb::RecordingAudio silence;
    engine.setAudio(&silence);
    rb::registerScenes(engine);

    int status = 0;
    bool loaded = false;
    {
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
            return status;
        }
        if (!opt.headless) {
            rb::sdl::WindowOptions wo;
            wo.width = opt.width;
            wo.height = opt.height;
            wo.timing = opt.timing;
            wo.quitAfterFirstFrame = opt.quitAfterFirstFrame;
            wo.started = started;
            rb::TableKeyboardPlay keys;
            wo.keys = &keys;
            std::string error;
            wo.preload = rb::effectClips();
            // The hint's best-average tables are solved in the background
            // once the title is up; a verdict goal's when first picked.
            wo.afterFirstFrame = [] {
                rb::advisor::Solution::prepareFor(rb::advisor::Goal::BestAverage);
            };
            engine.loadScene(0);
            loaded = true;
            if (auto window = rb::sdl::DesktopWindow::open(engine, wo, error)) {
                if (opt.script) {
                    rb::ScriptRunner runner(engine, std::cout);
                    status = runner.runStream(*in, std::cerr);
                }
                if (status == 0 && !engine.quitRequested()) {
                    rb::GameScene::setHintWaitsForTables(false);  // no frame waits for the solver
                    window->run(engine);
                }
                window.reset();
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
    return status;
}
