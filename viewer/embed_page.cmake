# Makes the C++ source that holds the page of `tessivane view`: page.html with its style, its script
# and three.js put in place, split where the object's data goes. Run as a script (cmake -P), so that
# every platform's build makes it the same way:
#   cmake -DVIEWER_DIR=... -DTHREE_DIR=... -DOUTPUT=... -P embed_page.cmake
file(READ ${VIEWER_DIR}/page.html page)
file(READ ${VIEWER_DIR}/page.css style)
file(READ ${VIEWER_DIR}/page.js script)
file(READ ${THREE_DIR}/build/three.core.js three_core)
file(READ ${THREE_DIR}/build/three.module.js three)

# the scripts sit in the page as they are: nothing in them may end or comment out their element
foreach(name script three_core three)
  string(TOLOWER "${${name}}" lowered)
  string(FIND "${lowered}" "</script" closing)
  string(FIND "${lowered}" "<!--" comment)
  if(NOT closing EQUAL -1 OR NOT comment EQUAL -1)
    message(FATAL_ERROR "${name} holds </script or <!--, which would break the page")
  endif()
endforeach()

string(REPLACE "@@STYLE@@" "${style}" page "${page}")
string(REPLACE "@@THREE_CORE@@" "${three_core}" page "${page}")
string(REPLACE "@@THREE@@" "${three}" page "${page}")
string(REPLACE "@@SCRIPT@@" "${script}" page "${page}")
# the page in three: before the file's name in its title, up to the object's data, and after it
set(rest "${page}")
foreach(part before_title before_data)
  set(mark @@DATA@@)
  if(part STREQUAL before_title)
    set(mark @@TITLE@@)
  endif()
  string(FIND "${rest}" "${mark}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "page.html has no ${mark}")
  endif()
  string(SUBSTRING "${rest}" 0 ${at} ${part})
  string(LENGTH "${mark}" length)
  math(EXPR after_at "${at} + ${length}")
  string(SUBSTRING "${rest}" ${after_at} -1 rest)
endforeach()
set(after "${rest}")

string(FIND "${page}" ")tessivane_page\"" delimiter)
if(NOT delimiter EQUAL -1)
  message(FATAL_ERROR "the page holds the raw string's delimiter")
endif()
file(WRITE ${OUTPUT}.new "// Made by viewer/embed_page.cmake from viewer/page.html, page.css, page.js and three.js.
#include \"viewer/page_text.h\"

namespace viewer {

namespace {
const char before_title[] = R\"tessivane_page(${before_title})tessivane_page\";
const char before_data[] = R\"tessivane_page(${before_data})tessivane_page\";
const char after[] = R\"tessivane_page(${after})tessivane_page\";
}  // namespace

const std::string_view kPageBeforeTitle(before_title, sizeof before_title - 1);
const std::string_view kPageBeforeData(before_data, sizeof before_data - 1);
const std::string_view kPageAfterData(after, sizeof after - 1);

}  // namespace viewer
")
# an unchanged page leaves the source as it was, so nothing is compiled again
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
