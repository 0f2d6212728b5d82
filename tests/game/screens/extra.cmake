# The home screen tests launch the whole game and drive it through the desktop program's script driver.
target_link_libraries(${target} PRIVATE brk_shell)
