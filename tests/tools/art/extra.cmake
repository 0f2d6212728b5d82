target_link_libraries(${target} PRIVATE assetgen_art_lib PkgConfig::TINYXML2)
