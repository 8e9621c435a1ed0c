// SPDX-License-Identifier: MIT
// Debian's dygraphs 2.2.1, taken into the program when it is built (cmake/embed_dygraphs.cmake):
// the minified script and style sheet without their source map lines, and the package's
// licence notice, that of the bundled module loader included.
#pragma once

#include <string_view>

namespace rs422 {

std::string_view dygraphsScript();
std::string_view dygraphsStyle();
std::string_view dygraphsNotice();

}  // namespace rs422
