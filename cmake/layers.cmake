# The project's folders are its layers. A layer's files may include only from the layers it stands
# on, and every header must compile on its own; both are checked as part of the default build.
# The checks are made once every layer is declared, at the end of the top folder: a layer's files
# are those of its folder and subfolders, less the subfolders that are layers of their own, which
# may be declared after it.

# tessivane_layer(TARGET FOLDER [RECURSE] [USES folder...] [BEHIND folder...]): FOLDER's files, the
# sources of TARGET (none for a layer of headers alone), may include from FOLDER, from USES and
# BEHIND, and from the folders of every layer named in them. A layer that uses FOLDER may include
# from its USES too, but not from what stands BEHIND it: the layers a seam hides. Each of USES and
# BEHIND is a layer declared before. TARGET is built only once the checks of its layer and of those
# below it pass. Every layer takes its subfolders; RECURSE, which once asked for them, is still
# accepted.
function(tessivane_layer target folder)
  cmake_parse_arguments(LAYER "RECURSE" "" "USES;BEHIND" ${ARGN})
  get_property(layers GLOBAL PROPERTY TESSIVANE_LAYERS)
  set(uses "")
  set(hidden "")
  foreach(used ${LAYER_USES} ${LAYER_BEHIND})
    if(NOT used IN_LIST layers)
      message(FATAL_ERROR "The layer ${folder} uses ${used}, which is not a layer declared before it")
    endif()
    get_property(below GLOBAL PROPERTY TESSIVANE_LAYER_USES_${used})
    if(used IN_LIST LAYER_BEHIND)
      list(APPEND hidden ${used} ${below})
    else()
      list(APPEND uses ${used} ${below})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES uses)
  # what the layers above it may include from, and what it may include from itself
  set_property(GLOBAL PROPERTY TESSIVANE_LAYER_USES_${folder} ${uses})
  set(allowed ${uses} ${hidden})
  list(REMOVE_DUPLICATES allowed)
  set_property(GLOBAL PROPERTY TESSIVANE_LAYER_ALLOWED_${folder} ${allowed})
  set_property(GLOBAL PROPERTY TESSIVANE_LAYER_TARGET_${folder} ${target})
  set_property(GLOBAL APPEND PROPERTY TESSIVANE_LAYERS ${folder})
  if(NOT layers)
    cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL tessivane_check_layers)
  endif()
endfunction()

# The checks of every layer declared, with the targets header_checks (every header on its own)
# and include_checks (every layer's includes).
function(tessivane_check_layers)
  get_property(layers GLOBAL PROPERTY TESSIVANE_LAYERS)
  add_custom_target(include_checks ALL)
  add_custom_target(header_checks ALL)
  foreach(folder ${layers})
    tessivane_layer_files(files ${folder} "${layers}")
    tessivane_check_includes(${folder} "${files}" "${layers}")
    tessivane_check_layer_headers(${folder} "${files}")
  endforeach()
endfunction()

# The files of a layer, from the project root: its folder's and its subfolders', less those of the
# layers inside it and of the page's installed packages.
function(tessivane_layer_files variable folder layers)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}
    ${PROJECT_SOURCE_DIR}/${folder}/*.h ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
  list(FILTER files EXCLUDE REGEX "(^|/)node_modules/")
  foreach(inner ${layers})
    cmake_path(IS_PREFIX folder ${inner} inside)
    if(inside AND NOT inner STREQUAL folder)
      set(kept "")
      foreach(file ${files})
        cmake_path(IS_PREFIX inner ${file} taken)
        if(NOT taken)
          list(APPEND kept ${file})
        endif()
      endforeach()
      set(files ${kept})
    endif()
  endforeach()
  set(${variable} ${files} PARENT_SCOPE)
endfunction()

# The target FOLDER_includes runs cmake/check_includes.cmake on the layer's files; the layer's
# target and those of the layers above it wait for it.
function(tessivane_check_includes folder files layers)
  string(MAKE_C_IDENTIFIER ${folder} name)
  get_property(uses GLOBAL PROPERTY TESSIVANE_LAYER_ALLOWED_${folder})
  # what the check is given, rewritten only when it changes, so that a configure alone checks nothing again
  set(listing ${PROJECT_BINARY_DIR}/layers/${name}.cmake)
  file(CONFIGURE OUTPUT ${listing} CONTENT
    "set(FOLDER \"${folder}\")\nset(FILES \"${files}\")\nset(ALLOWED \"${folder};${uses}\")\nset(LAYERS \"${layers}\")\n" @ONLY)
  set(stamp ${PROJECT_BINARY_DIR}/layers/${name}.checked)
  list(TRANSFORM files PREPEND ${PROJECT_SOURCE_DIR}/)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR} -DLISTING=${listing} -DSTAMP=${stamp}
      -P ${PROJECT_SOURCE_DIR}/cmake/check_includes.cmake
    DEPENDS ${files} ${listing} ${PROJECT_SOURCE_DIR}/cmake/check_includes.cmake
    COMMENT "Checking the includes of ${folder}" VERBATIM)
  add_custom_target(${name}_includes ALL DEPENDS ${stamp})
  add_dependencies(include_checks ${name}_includes)

  foreach(layer ${layers})
    get_property(target GLOBAL PROPERTY TESSIVANE_LAYER_TARGET_${layer})
    get_property(below GLOBAL PROPERTY TESSIVANE_LAYER_USES_${layer})
    if(TARGET ${target} AND (layer STREQUAL folder OR folder IN_LIST below))
      add_dependencies(${target} ${name}_includes)
    endif()
  endforeach()
endfunction()

# The target FOLDER_headers compiles a source per header of the layer that includes only it, with
# the include paths, definitions and options of the layer's target (the project root and the
# generated headers for a layer of headers alone).
function(tessivane_check_layer_headers folder files)
  list(FILTER files INCLUDE REGEX "\\.h$")
  if(NOT files)
    return()
  endif()
  set(sources "")
  foreach(header ${files})
    set(source ${PROJECT_BINARY_DIR}/header_checks/${header}.cpp)
    if(NOT EXISTS ${source})
      file(WRITE ${source} "#include \"${header}\"\n")
    endif()
    list(APPEND sources ${source})
  endforeach()
  string(MAKE_C_IDENTIFIER ${folder} name)
  add_library(${name}_headers OBJECT ${sources})
  add_dependencies(header_checks ${name}_headers)
  get_property(target GLOBAL PROPERTY TESSIVANE_LAYER_TARGET_${folder})
  if(TARGET ${target})
    target_include_directories(${name}_headers PRIVATE $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${name}_headers PRIVATE $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>)
    target_compile_options(${name}_headers PRIVATE $<TARGET_PROPERTY:${target},COMPILE_OPTIONS>)
  else()
    target_include_directories(${name}_headers PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  endif()
endfunction()
