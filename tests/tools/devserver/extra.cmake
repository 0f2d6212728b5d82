# The routes are tested in-process through devserver_lib; the program itself is started as a child process, and
# the leaderboard verifies records with the game program.
target_link_libraries(${target} PRIVATE devserver_lib)
add_dependencies(${target} devserver brick-rampart)
