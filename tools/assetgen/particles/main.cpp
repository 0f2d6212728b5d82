// particletex: writes one procedural particle texture as PNG.
//   particletex dot|star <size> <out.png>
#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <iostream>
#include <string>

#include "ParticleTextures.h"

// Exit status is 2 for wrong arguments and 1 when making or saving the picture fails.
int main(int argc, char** argv) {
    // A wrong argument count or a non-numeric size gives 0, which the range check refuses.
    const int size = argc == 4 ? std::atoi(argv[2]) : 0;
    particletex::Picture picture;
    // The count is tested first, so argv[1] is read only when it exists.
    if (argc != 4 || size < 2 || size > 1024 || !particletex::pictureByName(argv[1], size, picture)) {
        std::cerr << "usage: particletex dot|star <size 2-1024> <out.png>\n";
        return 2;
    }
    // The surface uses picture's pixels in place, so picture must outlive it.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(picture.rgba.data(), size, size, 32, size * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        std::cerr << "particletex: " << SDL_GetError() << "\n";
        return 1;
    }
    const int saved = IMG_SavePNG(surface, argv[3]);
    SDL_FreeSurface(surface);
    if (saved != 0) {
        std::cerr << "particletex: cannot write " << argv[3] << ": " << IMG_GetError() << "\n";
        return 1;
    }
    return 0;
}
