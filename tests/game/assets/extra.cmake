# The asset check plays the desktop program's scripted run in-process through its script driver.
target_link_libraries(${target} PRIVATE brk_shell)
