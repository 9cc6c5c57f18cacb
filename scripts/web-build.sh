#!/usr/bin/env bash
# Builds the browser version into build/web/site: installs what is missing
# (Debian's emscripten, CMake, Ninja, Node.js; with sudo when not root), then
# configures and builds the "web" preset.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake ninja-build emscripten)
command -v node >/dev/null || packages+=(nodejs)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        sudo=(sudo)
    fi
    export DEBIAN_FRONTEND=noninteractive
    "${sudo[@]}" apt-get update -q
    "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Debian's emscripten finds its JavaScript tools (acorn) only through NODE_PATH.
export NODE_PATH=/usr/share/nodejs
cmake --preset web >/dev/null
cmake --build --preset web
echo "Web folder: build/web/site (serve it: node tests/web/serve.mjs build/web/site 8080)"
