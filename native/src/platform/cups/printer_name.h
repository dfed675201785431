// Printer names as the pages send them.
#pragma once

#include <string>
#include <string_view>

namespace printsys {

// `text` without Unicode White_Space at either end (text that is not UTF-8 loses only ASCII
// white space).
std::string trim_white_space(std::string_view text);

}  // namespace printsys
