# Frames are compressed and served by the development server's codec and socket server.
target_link_libraries(${target} PRIVATE devserver_lib)
