# BRKDATA: texts and tuning, compiled from brkdata.json by tools/brkdata (re-run when either changes).
set(BRKDATA_SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/brkdata.json)
add_custom_command(
  OUTPUT ${BRK_ASSETS_DIR}/BRKDATA
  COMMAND brkdata ${BRKDATA_SOURCE} ${BRK_ASSETS_DIR}/BRKDATA
  DEPENDS brkdata ${BRKDATA_SOURCE}
  COMMENT "Compiling brkdata.json into BRKDATA"
  VERBATIM)
add_custom_target(brkdata_asset DEPENDS ${BRK_ASSETS_DIR}/BRKDATA)
add_dependencies(assets brkdata_asset)
