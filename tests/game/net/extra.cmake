# The JSON client and image downloader talk to the development server in-process.
target_link_libraries(${target} PRIVATE devserver_lib)
