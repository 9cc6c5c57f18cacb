#include "engine/sdl/Screenshot.h"

#include <SDL2/SDL_image.h>

#include <cstring>

#include "engine/Engine.h"
#include "engine/sdl/SdlRenderer.h"

namespace rb::sdl {

SurfacePtr renderFrame(const Engine& engine, int width, int height, std::string& error) {
    TtfLibrary ttf;
    if (!ttf.ok()) {
        error = "cannot start SDL_ttf: " + lastError();
        return nullptr;
    }
    SurfacePtr surface(
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!surface) {
        error = "cannot make a " + std::to_string(width) + "x" + std::to_string(height) +
                " surface: " + lastError();
        return nullptr;
    }
    {
        RendererPtr renderer(SDL_CreateSoftwareRenderer(surface.get()));
        if (!renderer) {
            error = "cannot start the software renderer: " + lastError();
            return nullptr;
        }
        SdlRenderer r(renderer.get());
        r.setOutputSize(width, height);
        engine.render(r);
        SDL_RenderFlush(renderer.get());
    }
    return surface;
}

SurfacePtr toSurface(const art::Canvas& canvas) {
    const std::vector<uint8_t> bytes = canvas.rgba8();
    SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, canvas.width(), canvas.height(), 32,
                                                      SDL_PIXELFORMAT_RGBA32));
    if (!surface) {
        return nullptr;
    }
    SDL_LockSurface(surface.get());
    for (int y = 0; y < canvas.height(); ++y) {
        std::memcpy(static_cast<uint8_t*>(surface->pixels) +
                        static_cast<size_t>(y) * static_cast<size_t>(surface->pitch),
                    bytes.data() + static_cast<size_t>(y) * static_cast<size_t>(canvas.width()) * 4,
                    static_cast<size_t>(canvas.width()) * 4);
    }
    SDL_UnlockSurface(surface.get());
    return surface;
}

std::string savePng(SDL_Surface& surface, const std::string& path) {
    if (IMG_SavePNG(&surface, path.c_str()) != 0) {
        return "cannot write '" + path + "': " + lastError();
    }
    return {};
}

std::string savePng(const art::Canvas& canvas, const std::string& path) {
    SurfacePtr surface = toSurface(canvas);
    if (!surface) {
        return "cannot make a surface: " + lastError();
    }
    return savePng(*surface, path);
}

std::string writeScreenshot(const Engine& engine, const std::string& path, int width, int height) {
    std::string error;
    SurfacePtr surface = renderFrame(engine, width, height, error);
    if (!surface) {
        return error;
    }
    return savePng(*surface, path);
}

}  // namespace rb::sdl
