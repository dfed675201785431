# The manifest, the capability files and the front-end build output become constant data of the
# executable: two host tools (tools/codegen) write C++ sources that tiklon_manifest compiles.
set(manifest_gen_dir "${CMAKE_CURRENT_BINARY_DIR}/generated/manifest")
set(manifest_file "${CMAKE_CURRENT_SOURCE_DIR}/app-manifest.json")
file(GLOB capability_files CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/capabilities/*.json")
file(GLOB icon_files CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/icons/*")

add_custom_command(
  OUTPUT "${manifest_gen_dir}/manifest_data.cpp"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${manifest_gen_dir}"
  COMMAND tiklon_gen_manifest "${manifest_file}" "${TIKLON_PERMISSION_SETS}" "${manifest_gen_dir}/manifest_data.cpp"
          ${capability_files}
  DEPENDS tiklon_gen_manifest "${manifest_file}" "${TIKLON_PERMISSION_SETS}" ${capability_files} ${icon_files}
  COMMENT "Generating the application manifest data"
  VERBATIM)

# Re-run whenever a file of the build output changes; the glob is checked again at every build, so
# the new hashed names of a rebuilt front end are picked up too. Hidden files are not assets.
file(GLOB_RECURSE dist_files CONFIGURE_DEPENDS "${TIKLON_FRONTEND_DIST}/*")
list(FILTER dist_files EXCLUDE REGEX "/\\.[^/]*$")
set(TIKLON_ASSET_QUALITY 9 CACHE STRING "Brotli quality of the embedded front end (0-11)")
add_custom_command(
  OUTPUT "${manifest_gen_dir}/embedded_assets.cpp"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${manifest_gen_dir}"
  COMMAND tiklon_embed_assets "${TIKLON_FRONTEND_DIST}" "${manifest_gen_dir}/embedded_assets.cpp"
          ${TIKLON_ASSET_QUALITY}
  DEPENDS tiklon_embed_assets ${dist_files}
  COMMENT "Embedding the front end from ${TIKLON_FRONTEND_DIST}"
  VERBATIM)

file(GLOB manifest_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/src/manifest/*.cpp")
add_library(tiklon_manifest STATIC ${manifest_sources}
            "${manifest_gen_dir}/manifest_data.cpp" "${manifest_gen_dir}/embedded_assets.cpp")
target_include_directories(tiklon_manifest PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}/src")
target_link_libraries(tiklon_manifest PUBLIC tiklon_framework)
# The embedded files are long string literals.
set_source_files_properties("${manifest_gen_dir}/embedded_assets.cpp" "${manifest_gen_dir}/manifest_data.cpp"
                            PROPERTIES COMPILE_OPTIONS "-Wno-overlength-strings")

# The program itself; its start-up lives in src/main.cpp.
file(GLOB main_source CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/src/main.cpp")
if(main_source)
  add_executable(tiklon ${main_source})
  target_link_libraries(tiklon PRIVATE tiklon_lib tiklon_manifest)
  set_target_properties(tiklon PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}")
endif()
