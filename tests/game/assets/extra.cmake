target_link_libraries(${target} PRIVATE PkgConfig::TINYXML2)
