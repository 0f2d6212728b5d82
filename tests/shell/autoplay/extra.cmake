# The autoplay tests run whole games in-process through the autoplay library.
target_link_libraries(${target} PRIVATE brk_autoplay)
