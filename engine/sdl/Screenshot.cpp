#include "engine/sdl/Screenshot.h"

#include <png.h>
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
        SdlRenderer r(renderer.get(), surface->format->format);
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

namespace {

// Writes the surface to `file` as an 8-bit RGBA PNG, favouring speed over
// size (a light filter and fast deflate): a screenshot is written while a
// person or a test waits for it. Returns why not, or "".
std::string encodePng(SDL_Surface& surface, FILE* file) {
    SurfacePtr converted;
    SDL_Surface* source = &surface;
    uint32_t format = PNG_FORMAT_RGBA;
    if (surface.format->format == SDL_PIXELFORMAT_BGRA32) {
        format = PNG_FORMAT_BGRA;
    } else if (surface.format->format != SDL_PIXELFORMAT_RGBA32) {
        converted.reset(SDL_ConvertSurfaceFormat(&surface, SDL_PIXELFORMAT_RGBA32, 0));
        if (!converted) {
            return lastError();
        }
        source = converted.get();
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(source->w);
    image.height = static_cast<png_uint_32>(source->h);
    image.format = format;
    image.flags = PNG_IMAGE_FLAG_FAST;
    const bool locked = SDL_MUSTLOCK(source) && SDL_LockSurface(source) == 0;
    const int written =
        png_image_write_to_stdio(&image, file, 0, source->pixels, source->pitch, nullptr);
    if (locked) {
        SDL_UnlockSurface(source);
    }
    std::string error = written != 0 ? "" : image.message;
    png_image_free(&image);
    return error;
}

}  // namespace

std::string savePng(SDL_Surface& surface, const std::string& path) {
    // The file is ours to close, so that a write that fails only when the
    // last bytes leave the buffer (a full disk) is noticed too.
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return "cannot write '" + path + "': " + std::strerror(errno);
    }
    std::string error = encodePng(surface, file);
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
