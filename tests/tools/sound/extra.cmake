# The synthesiser itself, and decoders to check what it built: libvorbisfile for OGG, libmpg123 for MP3.
pkg_check_modules(SOUND_DECODERS REQUIRED IMPORTED_TARGET vorbisfile libmpg123)
target_link_libraries(${target} PRIVATE brk_synth PkgConfig::SOUND_DECODERS PkgConfig::SDL2
                      PkgConfig::TINYXML2)
