#pragma once
// Owning handles for SDL objects: unique_ptr with a deleter that calls the
// matching SDL destroy function, and scoped start-up of SDL's subsystems.
#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <memory>
#include <string>

namespace rb::sdl {

struct Deleter {
    void operator()(SDL_Window* p) const { SDL_DestroyWindow(p); }
    void operator()(SDL_Renderer* p) const { SDL_DestroyRenderer(p); }
    void operator()(SDL_Texture* p) const { SDL_DestroyTexture(p); }
    void operator()(SDL_Surface* p) const { SDL_FreeSurface(p); }
    void operator()(TTF_Font* p) const { TTF_CloseFont(p); }
};

using WindowPtr = std::unique_ptr<SDL_Window, Deleter>;
using RendererPtr = std::unique_ptr<SDL_Renderer, Deleter>;
using TexturePtr = std::unique_ptr<SDL_Texture, Deleter>;
using SurfacePtr = std::unique_ptr<SDL_Surface, Deleter>;
using FontPtr = std::unique_ptr<TTF_Font, Deleter>;

// SDL's last error message.
inline std::string lastError() {
    const char* e = SDL_GetError();
    return e != nullptr && *e != '\0' ? std::string(e) : std::string("unknown error");
}

// Starts SDL subsystems for its lifetime. ok() says whether they started.
class Subsystems {
  public:
    explicit Subsystems(Uint32 flags) : mFlags(flags), mOk(SDL_InitSubSystem(flags) == 0) {}
    ~Subsystems() {
        if (mOk) {
            SDL_QuitSubSystem(mFlags);
        }
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) {
            SDL_Quit();  // frees what SDL keeps between start-ups (hints, drivers)
        }
    }
    Subsystems(const Subsystems&) = delete;
    Subsystems& operator=(const Subsystems&) = delete;
    bool ok() const { return mOk; }

  private:
    Uint32 mFlags;
    bool mOk;
};

// SDL_ttf for its lifetime (start-ups are counted by the library).
class TtfLibrary {
  public:
    TtfLibrary() : mOk(TTF_Init() == 0) {}
    ~TtfLibrary() {
        if (mOk) {
            TTF_Quit();
        }
    }
    TtfLibrary(const TtfLibrary&) = delete;
    TtfLibrary& operator=(const TtfLibrary&) = delete;
    bool ok() const { return mOk; }

  private:
    bool mOk;
};

}  // namespace rb::sdl
