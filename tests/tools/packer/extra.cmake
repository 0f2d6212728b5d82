# The builder is tested through packer_lib; the program itself is run as a child process.
target_link_libraries(${target} PRIVATE packer_lib)
add_dependencies(${target} packer)
target_compile_definitions(${target} PRIVATE PACKER_PROGRAM="$<TARGET_FILE:packer>")
