# Copies program data (data/) and the cached third-party data that
# scripts/install-deps brought in into the build's data folder.
set(FOLIMO_DEPS_CACHE "$ENV{FOLIMO_DEPS_CACHE}")
if(NOT FOLIMO_DEPS_CACHE)
  if(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
    set(FOLIMO_DEPS_CACHE "$ENV{XDG_CACHE_HOME}/nuwrite-deps")
  else()
    set(FOLIMO_DEPS_CACHE "$ENV{HOME}/.cache/nuwrite-deps")
  endif()
endif()

file(MAKE_DIRECTORY ${FOLIMO_DATA_DIR})
file(GLOB_RECURSE folimo_data_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/*)
set(folimo_data_outputs)
foreach(f ${folimo_data_files})
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/data ${f})
  set(out ${FOLIMO_DATA_DIR}/${rel})
  add_custom_command(OUTPUT ${out} COMMAND ${CMAKE_COMMAND} -E copy_if_different ${f} ${out} DEPENDS ${f})
  list(APPEND folimo_data_outputs ${out})
endforeach()

# Built-in fonts: scripts/install-deps gathers them in the cache's fonts/ folder.
file(GLOB folimo_font_files CONFIGURE_DEPENDS ${FOLIMO_DEPS_CACHE}/fonts/*)
foreach(f ${folimo_font_files})
  get_filename_component(base ${f} NAME)
  set(out ${FOLIMO_DATA_DIR}/fonts/${base})
  add_custom_command(OUTPUT ${out} COMMAND ${CMAKE_COMMAND} -E copy_if_different ${f} ${out} DEPENDS ${f})
  list(APPEND folimo_data_outputs ${out})
endforeach()

# Proofing data: the English word list and hyphenation patterns that
# scripts/install-deps builds or gathers in the cache's proofing/ folder.
file(GLOB folimo_proofing_files CONFIGURE_DEPENDS ${FOLIMO_DEPS_CACHE}/proofing/*)
foreach(f ${folimo_proofing_files})
  get_filename_component(base ${f} NAME)
  set(out ${FOLIMO_DATA_DIR}/proofing/${base})
  add_custom_command(OUTPUT ${out} COMMAND ${CMAKE_COMMAND} -E copy_if_different ${f} ${out} DEPENDS ${f})
  list(APPEND folimo_data_outputs ${out})
endforeach()

add_custom_target(folimo_data ALL DEPENDS ${folimo_data_outputs})
