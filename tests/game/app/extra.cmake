# The start-up tests drive the game through the desktop program's script driver.
target_link_libraries(${target} PRIVATE brk_shell)
