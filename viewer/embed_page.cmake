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
string(FIND "${page}" "@@DATA@@" data_at)
if(data_at EQUAL -1)
  message(FATAL_ERROR "page.html has no @@DATA@@ for the object's data")
endif()
string(SUBSTRING "${page}" 0 ${data_at} before)
math(EXPR after_at "${data_at} + 8")
string(SUBSTRING "${page}" ${after_at} -1 after)

string(FIND "${page}" ")tessivane_page\"" delimiter)
if(NOT delimiter EQUAL -1)
  message(FATAL_ERROR "the page holds the raw string's delimiter")
endif()
file(WRITE ${OUTPUT}.new "// Made by viewer/embed_page.cmake from viewer/page.html, page.css, page.js and three.js.
#include \"viewer/page_text.h\"

namespace viewer {

namespace {
const char before[] = R\"tessivane_page(${before})tessivane_page\";
const char after[] = R\"tessivane_page(${after})tessivane_page\";
}  // namespace

const std::string_view kPageBeforeData(before, sizeof before - 1);
const std::string_view kPageAfterData(after, sizeof after - 1);

}  // namespace viewer
")
# an unchanged page leaves the source as it was, so nothing is compiled again
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
