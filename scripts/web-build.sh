#!/usr/bin/env bash
# Builds the browser version into build/web/site: installs what is missing
# (Debian's emscripten, CMake, Ninja, Node.js; with sudo when not root), then
# configures and builds the "web" preset.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake ninja-build emscripten)
command -v node >/dev/null || packages+=(nodejs)

bash scripts/install-deps.sh "${packages[@]}"

# Debian's emscripten finds its JavaScript tools (acorn) only through NODE_PATH.
export NODE_PATH=/usr/share/nodejs
cmake --preset web >/dev/null
cmake --build --preset web
echo "Web folder: build/web/site (serve it: node tests/web/serve.mjs build/web/site 8080)"
