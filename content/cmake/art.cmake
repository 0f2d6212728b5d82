# Pictures: content/art/manifest.json lists every picture; each sprite sheet is one build
# step that depends on exactly its own sources, so a sheet is re-packed only when one of
# them (or the manifest, or the tool) changes. Loose files are one step each.
set(ART_DIR ${CMAKE_CURRENT_SOURCE_DIR}/art)
set(ART_MANIFEST ${ART_DIR}/manifest.json)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ART_MANIFEST})
file(READ ${ART_MANIFEST} art_json)

set(art_outputs)
string(JSON sheet_count LENGTH "${art_json}" sheets)
string(JSON picture_count LENGTH "${art_json}" pictures)
math(EXPR last_sheet "${sheet_count} - 1")
math(EXPR last_picture "${picture_count} - 1")

foreach(s RANGE ${last_sheet})
  string(JSON sheet_name GET "${art_json}" sheets ${s} name)
  string(JSON sheet_texture GET "${art_json}" sheets ${s} texture)
  string(JSON sheet_plist GET "${art_json}" sheets ${s} plist)
  set(sheet_sources)
  foreach(p RANGE ${last_picture})
    string(JSON pic_sheet ERROR_VARIABLE no_sheet GET "${art_json}" pictures ${p} sheet)
    if(NOT no_sheet AND pic_sheet STREQUAL sheet_name)
      string(JSON pic_source GET "${art_json}" pictures ${p} source)
      list(APPEND sheet_sources ${ART_DIR}/${pic_source})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES sheet_sources)
  add_custom_command(
    OUTPUT ${BRK_ASSETS_DIR}/${sheet_texture} ${BRK_ASSETS_DIR}/${sheet_plist}
    COMMAND assetgen_art --manifest ${ART_MANIFEST} --art ${ART_DIR} --out ${BRK_ASSETS_DIR} --sheet ${sheet_name}
    DEPENDS assetgen_art ${ART_MANIFEST} ${sheet_sources}
    COMMENT "Packing the ${sheet_name} sprite sheet")
  list(APPEND art_outputs ${BRK_ASSETS_DIR}/${sheet_texture} ${BRK_ASSETS_DIR}/${sheet_plist})
endforeach()

foreach(p RANGE ${last_picture})
  string(JSON pic_sheet ERROR_VARIABLE no_sheet GET "${art_json}" pictures ${p} sheet)
  if(no_sheet)
    string(JSON pic_name GET "${art_json}" pictures ${p} name)
    string(JSON pic_source GET "${art_json}" pictures ${p} source)
    add_custom_command(
      OUTPUT ${BRK_ASSETS_DIR}/${pic_name}
      COMMAND assetgen_art --manifest ${ART_MANIFEST} --art ${ART_DIR} --out ${BRK_ASSETS_DIR} --file ${pic_name}
      DEPENDS assetgen_art ${ART_MANIFEST} ${ART_DIR}/${pic_source}
      COMMENT "Drawing ${pic_name}")
    list(APPEND art_outputs ${BRK_ASSETS_DIR}/${pic_name})
  endif()
endforeach()

add_custom_target(asset_art DEPENDS ${art_outputs})
add_dependencies(assets asset_art)
