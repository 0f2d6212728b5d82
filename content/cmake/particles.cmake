# Particles: the property-list files in content/particles/ are copied into build/assets/, and their
# textures are drawn by particletex.
file(GLOB BRK_PARTICLE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/particles/*.plist)
set(BRK_PARTICLE_FILES)
foreach(source ${BRK_PARTICLE_SOURCES})
  get_filename_component(name ${source} NAME)
  add_custom_command(OUTPUT ${BRK_ASSETS_DIR}/${name}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${BRK_ASSETS_DIR}/${name}
    DEPENDS ${source}
    VERBATIM)
  list(APPEND BRK_PARTICLE_FILES ${BRK_ASSETS_DIR}/${name})
endforeach()
# shape, size in pixels, file name (as named by "textureFileName" in the property lists)
foreach(texture "dot;32;particle_dot.png" "star;64;particle_star.png")
  list(GET texture 0 shape)
  list(GET texture 1 size)
  list(GET texture 2 name)
  add_custom_command(OUTPUT ${BRK_ASSETS_DIR}/${name}
    COMMAND particletex ${shape} ${size} ${BRK_ASSETS_DIR}/${name}
    DEPENDS particletex
    COMMENT "Drawing particle texture ${name}"
    VERBATIM)
  list(APPEND BRK_PARTICLE_FILES ${BRK_ASSETS_DIR}/${name})
endforeach()
add_custom_target(brk_particles DEPENDS ${BRK_PARTICLE_FILES})
add_dependencies(assets brk_particles)
