# The desktop program's tests: its option table and script driver in-process, and the built program itself.
target_link_libraries(${target} PRIVATE brk_shell)
add_dependencies(${target} brick-rampart)
