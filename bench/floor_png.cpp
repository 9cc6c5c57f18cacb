// The screenshot floor: a minimal program that fills a picture of the given
// size and writes it as a PNG with SDL2_image's defaults, then quits. The
// picture is a gradient with bands and a fine grain, as the game's felt and
// wood have, so that it compresses about as hard as a frame of the game.
//   floor_png FILE [WxH]
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstdint>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: floor_png FILE [WxH]\n");
        return 2;
    }
    int width = 540, height = 960;
    if (argc > 2) {
        std::sscanf(argv[2], "%dx%d", &width, &height);
    }
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (s == nullptr) {
        return 1;
    }
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < width; ++x) {
            const uint32_t g = static_cast<uint32_t>(60 + y * 120 / height);
            const uint32_t band = ((x / 60 + y / 80) % 5 == 0) ? 90u : 0u;
            uint32_t h =
                static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u;
            h ^= h >> 13;
            h *= 0x5bd1e995u;
            const uint32_t grain = (h >> 24) % 16;
            row[x] = 0xff000000u | ((20 + band + grain) << 16) | ((g + grain) << 8) |
                     (40 + band / 2 + grain);
        }
    }
    const int status = IMG_SavePNG(s, argv[1]) == 0 ? 0 : 1;
    SDL_FreeSurface(s);
    return status;
}
