# The event translation tests build SDL events directly.
target_link_libraries(${target} PRIVATE PkgConfig::SDL2)
# The shell test runs the built program.
if(TARGET brick-rampart)
  add_dependencies(${target} brick-rampart)
endif()
