#pragma once
// Pictures of the game without a window: the engine's current frame drawn by
// SDL's software renderer into a surface, and PNG files of surfaces and
// canvases. Needs no display (works with SDL_VIDEODRIVER=dummy).
#include <string>

#include "art/Canvas.h"
#include "engine/sdl/SdlHandles.h"

namespace rb {
class Engine;
}

namespace rb::sdl {

// Draws the current frame at width x height pixels; null with `error` set on failure.
SurfacePtr renderFrame(const Engine& engine, int width, int height, std::string& error);
// Writes a surface as a PNG file; an empty result means success, otherwise why not.
std::string savePng(SDL_Surface& surface, const std::string& path);
std::string savePng(const art::Canvas& canvas, const std::string& path);
// A canvas as an SDL surface (for the window icon and PNG files).
SurfacePtr toSurface(const art::Canvas& canvas);
// Renders the frame and writes it; an empty result means success.
std::string writeScreenshot(const Engine& engine, const std::string& path, int width, int height);

}  // namespace rb::sdl
