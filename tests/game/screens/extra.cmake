# The picture and home screen tests play the real game through the desktop program's script driver, as the
# start-up tests do.
target_link_libraries(${target} PRIVATE brk_shell)
