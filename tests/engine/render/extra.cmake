# The render tests write their own small pictures with SDL_image and check the SDL backend's blend modes.
target_link_libraries(${target} PRIVATE PkgConfig::SDL2)
target_link_libraries(${target} PRIVATE ZLIB::ZLIB)
