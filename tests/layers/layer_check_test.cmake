# The layer checks of the build, tried on a copy of the tree: the copy untouched passes them, and
# each fault put into it is refused by the check that must see it, naming the file or the layer.
#   cmake -DSOURCE=<project root> -DSCRATCH=<folder> -DGENERATOR=<generator> -DMAKE_PROGRAM=<path>
#         -DC_COMPILER=<path> -DCXX_COMPILER=<path> -P layer_check_test.cmake
# The copy is configured once; each fault builds only the targets that must refuse it. SCRATCH is
# removed when every case passes and kept to look at otherwise.
set(copy ${SCRATCH}/source)
set(build ${SCRATCH}/build)

# The sources alone: no history, no build folder; the page's installed packages linked, not copied.
function(copy_tree)
  file(REMOVE_RECURSE ${SCRATCH})
  file(MAKE_DIRECTORY ${copy})
  file(GLOB entries LIST_DIRECTORIES true ${SOURCE}/*)
  foreach(entry ${entries})
    get_filename_component(name ${entry} NAME)
    if(name STREQUAL ".git" OR EXISTS ${entry}/CMakeCache.txt)
      continue()
    endif()
    file(COPY ${entry} DESTINATION ${copy} PATTERN node_modules EXCLUDE)
  endforeach()
  file(CREATE_LINK ${SOURCE}/viewer/node_modules ${copy}/viewer/node_modules SYMBOLIC)
endfunction()

function(configure_copy status_variable log_variable)
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${copy} -B ${build} -G ${GENERATOR}
      -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM} -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
      -DCMAKE_BUILD_TYPE=Debug -DTESSIVANE_TESTS=OFF
    RESULT_VARIABLE status OUTPUT_VARIABLE log ERROR_VARIABLE log)
  set(${status_variable} ${status} PARENT_SCOPE)
  set(${log_variable} "${log}" PARENT_SCOPE)
endfunction()

function(build_targets status_variable log_variable)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${build} -j2 --target ${ARGN}
    RESULT_VARIABLE status OUTPUT_VARIABLE log ERROR_VARIABLE log)
  set(${status_variable} ${status} PARENT_SCOPE)
  set(${log_variable} "${log}" PARENT_SCOPE)
endfunction()

# TEXT put into FILE of the copy after the first AFTER, or at its end, or as a new file.
function(put_fault file after text)
  if(NOT EXISTS ${copy}/${file})
    file(WRITE ${copy}/${file} "${text}")
    return()
  endif()
  file(READ ${copy}/${file} content)
  string(LENGTH "${content}" at)
  if(NOT after STREQUAL "")
    string(FIND "${content}" "${after}" at)
    if(at LESS 0)
      message(FATAL_ERROR "${file} no longer holds the text the fault goes after: ${after}")
    endif()
    string(LENGTH "${after}" length)
    math(EXPR at "${at} + ${length}")
  endif()
  string(SUBSTRING "${content}" 0 ${at} head)
  string(SUBSTRING "${content}" ${at} -1 tail)
  file(WRITE ${copy}/${file} "${head}${text}${tail}")
endfunction()

# expect_refused(TITLE FILE <file> [AFTER <text>] TEXT <text> (BUILD <target>... | CONFIGURE) SAYS <regex>):
# with the fault in the copy, the configure or the build of those targets fails saying SAYS. The
# copy is put back as it was; a case that fails is told in `failures`.
function(expect_refused title)
  cmake_parse_arguments(PARSE_ARGV 1 FAULT "CONFIGURE" "FILE;AFTER;TEXT;SAYS" "BUILD")
  set(path ${copy}/${FAULT_FILE})
  get_filename_component(folder ${path} DIRECTORY)
  set(new_folder ON)
  if(EXISTS ${folder})
    set(new_folder OFF)
  endif()
  set(new_file ON)
  if(EXISTS ${path})
    set(new_file OFF)
    file(READ ${path} original)
  endif()

  put_fault(${FAULT_FILE} "${FAULT_AFTER}" "${FAULT_TEXT}")
  if(FAULT_CONFIGURE)
    set(step configure)
    configure_copy(status log)
  else()
    set(step "the build of ${FAULT_BUILD}")
    build_targets(status log ${FAULT_BUILD})
  endif()
  if(status EQUAL 0)
    string(APPEND failures "\n${title}: ${step} passed")
  elseif(NOT log MATCHES "${FAULT_SAYS}")
    string(APPEND failures "\n${title}: ${step} failed without saying \"${FAULT_SAYS}\":\n${log}")
  endif()
  set(failures "${failures}" PARENT_SCOPE)

  # the fault taken out
  if(new_folder)
    file(REMOVE_RECURSE ${folder})
  elseif(new_file)
    file(REMOVE ${path})
  else()
    file(WRITE ${path} "${original}")
  endif()
endfunction()

copy_tree()
configure_copy(status log)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "The copy of the tree does not configure:\n${log}")
endif()
build_targets(status log modeller_scene python_headers engine_includes python_includes)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "The checks refuse the copy of the tree untouched:\n${log}")
endif()

set(failures "")
expect_refused("A header of the project in angle brackets"
  FILE modeller/scene/scene.cpp TEXT "#include <cli/program.h>\n"
  BUILD modeller_scene SAYS "modeller/scene/scene.cpp includes <cli/program.h>")
expect_refused("The host's interface including the modeller, refused by a layer standing on it"
  FILE host/types.h TEXT "#include \"modeller/scene/element_index.h\"\n"
  BUILD modeller_scene SAYS "host/types.h includes \"modeller/scene/element_index.h\"")
expect_refused("A file in a subfolder of a layer"
  FILE modeller/scene/detail/shortcut.h TEXT "#pragma once\n#include \"cli/program.h\"\n"
  BUILD modeller_scene SAYS "modeller/scene/detail/shortcut.h includes \"cli/program.h\"")
expect_refused("A header of the Python package that does not compile on its own"
  FILE python/scripted_object.h AFTER "#pragma once\n" TEXT "inline void lonely(std::string) {}\n"
  BUILD python_headers SAYS "python/scripted_object.h:[0-9]+:[0-9]+: error")
expect_refused("The Python package including the program beside it"
  FILE python/scripted_object.cpp AFTER "#include \"scripted_object.h\"\n" TEXT "#include \"cli/program.h\"\n"
  BUILD python_includes SAYS "python/scripted_object.cpp includes \"cli/program.h\"")
expect_refused("A format's own folder from above the seam of object files"
  FILE engine/session.cpp AFTER "#include \"session.h\"\n" TEXT "#include \"modeller/lwo2/lwo2.h\"\n"
  BUILD engine_includes SAYS "engine/session.cpp includes \"modeller/lwo2/lwo2.h\"")
# last: the copy's build folder stays as the refused configure left it
expect_refused("A layer using a folder that is no layer"
  FILE python/CMakeLists.txt AFTER "python USES" TEXT " modeller/sceen"
  CONFIGURE SAYS "uses[ \n]+modeller/sceen,")

if(failures)
  message(FATAL_ERROR "Faults the layer checks let through (the copy is kept in ${SCRATCH}):${failures}")
endif()
file(REMOVE_RECURSE ${SCRATCH})
