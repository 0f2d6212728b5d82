# The start-up tests drive the game through the desktop program's script driver.
target_link_libraries(${target} PRIVATE brk_shell)
# The whole-loop test starts the program a second time in the same player folder.
add_dependencies(${target} brick-rampart)
# The server test runs the development server in-process.
target_link_libraries(${target} PRIVATE devserver_lib)
