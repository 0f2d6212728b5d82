# Sounds: every recipe in content/sounds/ is rendered by soundgen into build/assets/, again only when the
# recipe or the tool changes. Music recipes become looping MP3 tracks, all others mono OGG effects.
set(BRK_MUSIC_RECIPES battletheme)
file(GLOB BRK_SOUND_RECIPES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/sounds/*.json)
set(BRK_SOUND_FILES)
foreach(recipe ${BRK_SOUND_RECIPES})
  get_filename_component(name ${recipe} NAME_WE)
  if(name IN_LIST BRK_MUSIC_RECIPES)
    set(mode music)
    set(output ${BRK_ASSETS_DIR}/${name}.mp3)
  else()
    set(mode effect)
    set(output ${BRK_ASSETS_DIR}/${name}.ogg)
  endif()
  add_custom_command(OUTPUT ${output}
    COMMAND soundgen ${mode} ${recipe} ${output}
    DEPENDS soundgen ${recipe}
    COMMENT "Rendering sound ${name}"
    VERBATIM)
  list(APPEND BRK_SOUND_FILES ${output})
endforeach()
add_custom_target(brk_sounds DEPENDS ${BRK_SOUND_FILES})
add_dependencies(assets brk_sounds)
