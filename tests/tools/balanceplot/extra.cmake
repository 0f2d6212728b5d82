# The program is run as a child process on small autoplay documents.
add_dependencies(${target} balanceplot)
target_compile_definitions(${target} PRIVATE BALANCEPLOT_PROGRAM="$<TARGET_FILE:balanceplot>")
