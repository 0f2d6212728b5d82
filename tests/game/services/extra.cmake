# The platform services manager talks to the development server in-process.
target_link_libraries(${target} PRIVATE devserver_lib)
