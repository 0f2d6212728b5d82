# Fonts: the names the game asks for map to open fonts from the system's packages
# (scripts/packages.txt); the alias table is copied next to the other assets.
add_custom_command(
  OUTPUT ${BRK_ASSETS_DIR}/fonts.json
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_CURRENT_SOURCE_DIR}/fonts.json ${BRK_ASSETS_DIR}/fonts.json
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/fonts.json
  COMMENT "Copying the font alias table")
add_custom_target(asset_fonts DEPENDS ${BRK_ASSETS_DIR}/fonts.json)
add_dependencies(assets asset_fonts)
