# The node tests draw offscreen and write their own small pictures with SDL_image; particle and sheet files
# may hold gzip-compressed data, and the particle tests embed TIFF pictures written with libtiff.
target_link_libraries(${target} PRIVATE PkgConfig::SDL2 ZLIB::ZLIB PkgConfig::WEBP_TIFF)
