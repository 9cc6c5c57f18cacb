// Writes every picture of the catalogue as raw bytes, for comparing front
// ends: rollbank_pictures DIR [DENSITY]. DIR gets pictures.json (each
// picture's name, size and file) and one file of R, G, B, A bytes a picture,
// row by row from the top, straight alpha, as the desktop uploads them.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "art/Assets.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::cerr << "usage: rollbank_pictures DIR [DENSITY]\n";
        return 2;
    }
    const float density = argc == 3 ? std::strtof(argv[2], nullptr) : 1.f;
    if (!(density >= 0.25f && density <= 4.f)) {
        std::cerr << "rollbank_pictures: DENSITY is from 0.25 to 4\n";
        return 2;
    }
    const std::filesystem::path dir(argv[1]);
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    std::ofstream index(dir / "pictures.json");
    index << "{\"density\":" << density << ",\"pictures\":[";
    int count = 0;
    for (const rb::art::AssetRecipe& recipe : rb::art::assetCatalogue()) {
        const rb::art::Canvas canvas = rb::art::paintAsset(recipe, density);
        const std::vector<uint8_t> bytes = canvas.rgba8();
        const std::string file = std::to_string(count) + ".rgba";
        std::ofstream out(dir / file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::cerr << "rollbank_pictures: cannot write " << (dir / file).string() << "\n";
            return 1;
        }
        index << (count++ == 0 ? "" : ",") << "\n{\"name\":\"" << recipe.name
              << "\",\"width\":" << canvas.width() << ",\"height\":" << canvas.height()
              << ",\"file\":\"" << file << "\"}";
    }
    index << "\n]}\n";
    if (!index) {
        std::cerr << "rollbank_pictures: cannot write " << (dir / "pictures.json").string() << "\n";
        return 1;
    }
    return 0;
}
