# The node tests draw offscreen and write their own small pictures with SDL_image; particle and sheet files
# may hold gzip-compressed data.
target_link_libraries(${target} PRIVATE PkgConfig::SDL2 ZLIB::ZLIB)
# The texture and particle tests write WebP and TIFF pictures with libwebp and libtiff.
target_link_libraries(${target} PRIVATE PkgConfig::WEBP_TIFF)
