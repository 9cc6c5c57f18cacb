#!/usr/bin/env bash
# Builds the browser version into build/web/site: installs what is missing
# (Debian's emscripten, CMake, Ninja, Node.js; with sudo when not root), then
# configures and builds the "web" preset. CMAKE_BUILD_PARALLEL_LEVEL limits
# the build's jobs, and the threads of Emscripten's own tools at the link step
# (wasm-opt and the JavaScript optimiser would otherwise take every core).
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake ninja-build emscripten terser)
command -v node >/dev/null || packages+=(nodejs)

bash scripts/install-deps.sh "${packages[@]}"

# Debian's emscripten finds its JavaScript tools (acorn) only through NODE_PATH.
export NODE_PATH=/usr/share/nodejs
if [ -n "${CMAKE_BUILD_PARALLEL_LEVEL:-}" ]; then
    if ! [[ "$CMAKE_BUILD_PARALLEL_LEVEL" =~ ^[1-9][0-9]*$ ]]; then
        echo "CMAKE_BUILD_PARALLEL_LEVEL must be a positive number, not '$CMAKE_BUILD_PARALLEL_LEVEL'" >&2
        exit 2
    fi
    export BINARYEN_CORES="$CMAKE_BUILD_PARALLEL_LEVEL" EMCC_CORES="$CMAKE_BUILD_PARALLEL_LEVEL"
fi
cmake --preset web >/dev/null
cmake --build --preset web
echo "Web folder: build/web/site (serve it: node tests/web/serve.mjs build/web/site 8080)"
