# The desktop program's tests: its option table, script driver and platform overlays in-process, and the built
# program itself. The rewarded-video test talks to the development server in-process.
target_link_libraries(${target} PRIVATE brk_shell devserver_lib)
add_dependencies(${target} brick-rampart)
