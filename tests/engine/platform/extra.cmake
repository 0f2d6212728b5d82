# The event translation tests build SDL events directly.
target_link_libraries(${target} PRIVATE PkgConfig::SDL2)
