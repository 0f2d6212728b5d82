# The floor plays the same turn on the autoplay's model of the board.
target_link_libraries(${target} PRIVATE brk_autoplay)
