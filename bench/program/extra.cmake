# The whole-program figures play the real board through the autoplay library.
target_link_libraries(${target} PRIVATE brk_autoplay)
