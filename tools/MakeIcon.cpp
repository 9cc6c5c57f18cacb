// Writes the application icon as a PNG: rollbank_icon FILE [SIZE].
#include <cstdlib>
#include <iostream>
#include <string>

#include "art/Assets.h"
#include "engine/sdl/Screenshot.h"

// Exits with 2 for unusable arguments, 1 when the PNG cannot be saved, and 0 once it is written.
int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::cerr << "usage: rollbank_icon FILE [SIZE]\n";
        return 2;
    }
    // Text with no leading number, such as "big", becomes 0 here, which the range check below
    // refuses.
    const int size = argc == 3 ? std::atoi(argv[2]) : 256;
    if (size < 16 || size > 1024) {
        std::cerr << "rollbank_icon: SIZE is from 16 to 1024\n";
        return 2;
    }
    const std::string error = rb::sdl::savePng(rb::art::paintIcon(size), argv[1]);
    if (!error.empty()) {
        std::cerr << "rollbank_icon: " << error << "\n";
        return 1;
    }
    return 0;
}
