# The rewarded-video test talks to the development server in-process.
target_link_libraries(${target} PRIVATE devserver_lib)
