# The limit tests run against local servers: the development server's routes, cpp-httplib and OpenSSL for TLS.
target_link_libraries(${target} PRIVATE devserver_lib)
