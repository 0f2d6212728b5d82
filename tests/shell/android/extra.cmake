# The bridge test starts a real JVM from the JDK, with the bridge class and the test's Java classes on its class
# path, and loads brk_jni into it. Without a JDK the test reports itself skipped.
if(TARGET brk_jni AND TARGET brk_java)
  set(test_classes ${CMAKE_CURRENT_BINARY_DIR}/${target}_classes)
  set(bridge_classes ${CMAKE_BINARY_DIR}/shell/android/classes)
  file(GLOB test_java CONFIGURE_DEPENDS ${area_dir}/java/org/quillon/keep/test/*.java)
  add_custom_command(
    OUTPUT ${test_classes}/org/quillon/keep/test/Recorder.class
    COMMAND ${CMAKE_COMMAND} -E make_directory ${test_classes}
    COMMAND ${Java_JAVAC_EXECUTABLE} --release 11 -cp ${bridge_classes} -d ${test_classes} ${test_java}
    DEPENDS ${test_java} ${bridge_classes}/org/quillon/keep/NativeUtil.class
    COMMENT "Compiling the bridge test's Java classes")
  add_custom_target(${target}_java DEPENDS ${test_classes}/org/quillon/keep/test/Recorder.class)
  add_dependencies(${target}_java brk_java)
  add_dependencies(${target} ${target}_java)
  target_include_directories(${target} PRIVATE ${JAVA_INCLUDE_PATH} ${JAVA_INCLUDE_PATH2} ${CMAKE_SOURCE_DIR}/shell/android)
  # Exported, so that brk_jni's references to the game and engine bind to this program's copies.
  set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
  target_link_libraries(${target} PRIVATE brk_jni ${JAVA_JVM_LIBRARY})
  target_compile_definitions(${target} PRIVATE BRK_JNI_LIBRARY="$<TARGET_FILE:brk_jni>"
                                               BRK_JAVA_CLASS_PATH="${bridge_classes}:${test_classes}")
else()
  target_compile_definitions(${target} PRIVATE BRK_NO_JNI)
endif()
