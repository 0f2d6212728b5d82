# Skeletons: every folder content/skeletons/<name>/ holding a skeleton.json becomes <name>.json, <name>.atlas and
# <name>_atlas.png in the assets folder. One step per skeleton, rerun when its sources, the shared parts or the
# tool change (the stamp is the step's output; the tool leaves unchanged files untouched).
set(SKELETON_DIR ${CMAKE_CURRENT_SOURCE_DIR}/skeletons)
file(GLOB skeleton_dirs LIST_DIRECTORIES true CONFIGURE_DEPENDS ${SKELETON_DIR}/*)
file(GLOB skeleton_shared_parts CONFIGURE_DEPENDS ${SKELETON_DIR}/shared/*.svg)
set(skeleton_stamps)
foreach(dir ${skeleton_dirs})
  if(NOT EXISTS ${dir}/skeleton.json)
    continue()
  endif()
  get_filename_component(name ${dir} NAME)
  file(GLOB_RECURSE parts CONFIGURE_DEPENDS ${dir}/parts/*.svg)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/skeletons/${name}.stamp)
  add_custom_command(
    OUTPUT ${stamp}
    BYPRODUCTS ${BRK_ASSETS_DIR}/${name}.json ${BRK_ASSETS_DIR}/${name}.atlas ${BRK_ASSETS_DIR}/${name}_atlas.png
    COMMAND assetgen_skeleton ${dir} ${SKELETON_DIR}/shared ${BRK_ASSETS_DIR}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS assetgen_skeleton ${dir}/skeleton.json ${parts} ${skeleton_shared_parts}
    COMMENT "Building the ${name} skeleton")
  list(APPEND skeleton_stamps ${stamp})
endforeach()
file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/skeletons)
add_custom_target(skeleton_assets DEPENDS ${skeleton_stamps})
add_dependencies(assets skeleton_assets)
