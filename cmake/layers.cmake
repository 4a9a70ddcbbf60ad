# The project's folders are its layers. A layer's files may include only from the layers it stands
# on, and every header must compile on its own; both are checked as part of the build.

# tessivane_layer(TARGET FOLDER [RECURSE] [USES folder...] [BEHIND folder...]): FOLDER's files, the
# sources of TARGET, may include from FOLDER and from USES and BEHIND, and from the folders of every
# layer named in them. A layer that uses FOLDER may include from its USES too, but not from what
# stands BEHIND it: the layers a seam hides. TARGET is built only once the check passes.
function(tessivane_layer target folder)
  cmake_parse_arguments(LAYER "RECURSE" "" "USES;BEHIND" ${ARGN})
  set(uses "")
  foreach(used ${LAYER_USES})
    get_property(below GLOBAL PROPERTY TESSIVANE_LAYER_USES_${used})
    list(APPEND uses ${used} ${below})
  endforeach()
  list(REMOVE_DUPLICATES uses)
  set_property(GLOBAL PROPERTY TESSIVANE_LAYER_USES_${folder} ${uses})
  foreach(hidden ${LAYER_BEHIND})
    get_property(below GLOBAL PROPERTY TESSIVANE_LAYER_USES_${hidden})
    list(APPEND uses ${hidden} ${below})
  endforeach()
  list(REMOVE_DUPLICATES uses)

  if(LAYER_RECURSE)
    file(GLOB_RECURSE files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.h ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.h)
  else()
    file(GLOB files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.h ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
    file(GLOB headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.h)
  endif()
  string(MAKE_C_IDENTIFIER ${folder} name)
  string(REPLACE ";" "," uses_argument "${uses}")
  set(stamp ${PROJECT_BINARY_DIR}/layers/${name}.checked)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR} -DFOLDER=${folder} -DRECURSE=${LAYER_RECURSE}
      -DUSES=${uses_argument} -DSTAMP=${stamp} -P ${PROJECT_SOURCE_DIR}/cmake/check_includes.cmake
    DEPENDS ${files} ${PROJECT_SOURCE_DIR}/cmake/check_includes.cmake
    COMMENT "Checking the includes of ${folder}" VERBATIM)
  add_custom_target(${name}_includes DEPENDS ${stamp})
  if(TARGET ${target})
    add_dependencies(${target} ${name}_includes)
  endif()

  # a source per header that includes only it
  foreach(header ${headers})
    file(RELATIVE_PATH path ${PROJECT_SOURCE_DIR} ${header})
    set(source ${PROJECT_BINARY_DIR}/header_checks/${path}.cpp)
    if(NOT EXISTS ${source})
      file(WRITE ${source} "#include \"${path}\"\n")
    endif()
    set_property(GLOBAL APPEND PROPERTY TESSIVANE_HEADER_CHECK_SOURCES ${source})
  endforeach()
endfunction()

# Every header of the layers above, compiled on its own.
function(tessivane_check_headers)
  get_property(sources GLOBAL PROPERTY TESSIVANE_HEADER_CHECK_SOURCES)
  add_library(header_checks OBJECT ${sources})
  # the generated headers too (the version the module and the program carry)
  target_include_directories(header_checks PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
endfunction()
