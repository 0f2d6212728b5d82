# The gallery is a target of its own beside the game library.
target_link_libraries(${target} PRIVATE brk_gallery)
