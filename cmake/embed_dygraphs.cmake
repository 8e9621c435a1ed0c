# Writes a C++ source that holds Debian's dygraphs (script, style sheet and licence notice)
# as text, for the report page to carry within itself. Its source map lines are dropped: the
# page loads nothing. Run with -DDYGRAPHS_DIR= -DNOTICE= -DOUTPUT=.

foreach(variable DYGRAPHS_DIR NOTICE OUTPUT)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "embed_dygraphs: ${variable} is not set")
  endif()
endforeach()

function(read_without_source_map path out)
  file(READ ${path} text)
  string(FIND "${text}" "sourceMappingURL=" at)
  if(NOT at EQUAL -1)
    # Back to the start of the comment's line.
    string(SUBSTRING "${text}" 0 ${at} head)
    string(FIND "${head}" "\n" line_start REVERSE)
    if(line_start EQUAL -1)
      message(FATAL_ERROR "embed_dygraphs: the source map comment of ${path} is not on a line of its own")
    endif()
    string(SUBSTRING "${text}" 0 ${line_start} text)
    string(APPEND text "\n")
  endif()
  string(FIND "${text}" "sourceMappingURL" again)
  if(NOT again EQUAL -1)
    message(FATAL_ERROR "embed_dygraphs: ${path} has more than one source map comment")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

read_without_source_map(${DYGRAPHS_DIR}/dygraph.min.js script)
read_without_source_map(${DYGRAPHS_DIR}/dygraph.min.css style)
file(READ ${NOTICE} notice)

# The texts go into the page's <script> and <style> elements as they stand, which holds only
# while they cannot close them; and into raw string literals with this delimiter.
string(TOLOWER "${script}" script_lower)
string(TOLOWER "${style}" style_lower)
string(FIND "${script_lower}" "</script" script_close)
string(FIND "${script_lower}" "<!--" script_comment)
string(FIND "${style_lower}" "</style" style_close)
if(NOT script_close EQUAL -1 OR NOT script_comment EQUAL -1 OR NOT style_close EQUAL -1)
  message(FATAL_ERROR "embed_dygraphs: dygraphs holds text that would end its element early")
endif()
foreach(text script style notice)
  string(FIND "${${text}}" ")dygraphs\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "embed_dygraphs: the ${text} holds the literals' delimiter")
  endif()
endforeach()

# Each text is pieces of under 64 KiB, the longest literal that every compiler must take,
# joined once when it is first asked for.
function(as_literals text out)
  string(LENGTH "${text}" length)
  set(pieces "")
  set(at 0)
  while(at LESS length)
    string(SUBSTRING "${text}" ${at} 60000 piece)
    string(APPEND pieces "      R\"dygraphs(${piece})dygraphs\",\n")
    math(EXPR at "${at} + 60000")
  endwhile()
  set(${out} "${pieces}" PARENT_SCOPE)
endfunction()

as_literals("${script}" script_literals)
as_literals("${style}" style_literals)
as_literals("${notice}" notice_literals)

file(WRITE ${OUTPUT}.new "// SPDX-License-Identifier: MIT
// Made by cmake/embed_dygraphs.cmake from ${DYGRAPHS_DIR}; do not edit.
#include \"report/dygraphs_asset.hpp\"

#include <initializer_list>
#include <string>

namespace rs422 {

namespace {

std::string joined(std::initializer_list<std::string_view> pieces) {
  std::string text;
  for (std::string_view piece : pieces) text += piece;
  return text;
}

}  // namespace

std::string_view dygraphsScript() {
  static const std::string text = joined({
${script_literals}  });
  return text;
}

std::string_view dygraphsStyle() {
  static const std::string text = joined({
${style_literals}  });
  return text;
}

std::string_view dygraphsNotice() {
  static const std::string text = joined({
${notice_literals}  });
  return text;
}

}  // namespace rs422
")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
