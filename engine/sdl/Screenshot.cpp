#include "engine/sdl/Screenshot.h"

#include <SDL2/SDL_image.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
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
    // The file is ours to close, so that a write that fails only when the
    // last bytes leave the buffer (a full disk) is noticed too.
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return "cannot write '" + path + "': " + std::strerror(errno);
    }
    std::string error;
    if (IMG_SavePNG_RW(&surface, SDL_RWFromFP(file, SDL_FALSE), 1) != 0) {
        error = lastError();
    }
    errno = 0;
    const bool flushed = std::fflush(file) == 0 && std::ferror(file) == 0;
    const int flushError = errno;
    struct stat st {};
    const bool regular = ::fstat(::fileno(file), &st) == 0 && S_ISREG(st.st_mode);
    if (std::fclose(file) != 0 && error.empty()) {
        error = std::strerror(errno);
    }
    if (!flushed && error.empty()) {
        error = flushError != 0 ? std::strerror(flushError) : "the write failed";
    }
    if (error.empty()) {
        return {};
    }
    // Leave no cut-off picture behind (a device such as /dev/full is not ours to remove).
    if (regular) {
        std::remove(path.c_str());
    }
    return "cannot write '" + path + "': " + error;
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
