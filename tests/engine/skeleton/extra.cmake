# The skeleton tests load a rig built by the skeleton generator from fixtures/rig/ (meshes, IK, draw order,
# deform, older atlas form), and draw it with the offscreen backend.
set(rig_source ${CMAKE_CURRENT_SOURCE_DIR}/engine/skeleton/fixtures/rig)
set(rig_out ${CMAKE_BINARY_DIR}/fixtures/skeleton)
file(GLOB rig_parts CONFIGURE_DEPENDS ${rig_source}/parts/*.svg)
add_custom_command(
  OUTPUT ${rig_out}/rig.json ${rig_out}/rig.atlas ${rig_out}/rig_atlas.png
  COMMAND assetgen_skeleton ${rig_source} ${rig_source}/parts ${rig_out}
  DEPENDS assetgen_skeleton ${rig_source}/skeleton.json ${rig_parts}
  COMMENT "Building the rig skeleton fixture")
add_custom_target(rig_fixture DEPENDS ${rig_out}/rig.json)
add_dependencies(${target} rig_fixture)
target_compile_definitions(${target} PRIVATE RIG_FIXTURE_DIR="${rig_out}")
target_link_libraries(${target} PRIVATE PkgConfig::SDL2)
# The atlas tests write WebP pages with libwebp.
target_link_libraries(${target} PRIVATE PkgConfig::WEBP_TIFF)
