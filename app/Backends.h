#pragma once
// The ways the game runs, picked by name at run time: "headless" (automation
// commands from a script or the terminal on the fixed clock), and in a build
// with the desktop back end "window" and "screenshot". Each registers itself;
// main runs the one the command line names.
#include <chrono>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/CommandLine.h"

namespace rb {
class Engine;
}

namespace rb::app {

// What a back end runs: the engine with its scenes registered (none loaded
// yet, or the first), the options and the script to read.
struct Run {
    Engine& engine;
    const Options& options;
    // The script file, or null for standard input (made only when read).
    std::istream* script;
    std::chrono::steady_clock::time_point started;

    std::istream& scriptStream() const;
};

struct Backend {
    std::string name;
    // The exit status; nothing when the back end cannot start (no display),
    // with the reason in `error`.
    std::function<std::optional<int>(Run& run, std::string& error)> run;
    // Added to --help after the options.
    std::string help;
    // Draws the engine's current frame into a PNG file of that size; the
    // error, or empty when the picture was written. Only a back end that can
    // draw without a display has one.
    std::function<std::string(const Engine& engine, const std::string& file, int width, int height)>
        picture;
};

// Adds a back end; a later one of the same name replaces it.
void registerBackend(Backend backend);
// The back end of that name, or null when this build has none.
const Backend* findBackend(std::string_view name);
// Every back end, in the order they were registered.
const std::vector<Backend>& backends();

}  // namespace rb::app
