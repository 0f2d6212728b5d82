# The raw baseline calls SDL_RenderGeometry itself.
target_link_libraries(${target} PRIVATE PkgConfig::SDL2)
