# The statistics are tested through gamecompare_lib.
target_link_libraries(${target} PRIVATE gamecompare_lib)
