# The pack tests download from the development server and build their packs with the pack builder.
target_link_libraries(${target} PRIVATE devserver_lib packer_lib)
