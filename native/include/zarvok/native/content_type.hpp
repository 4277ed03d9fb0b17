#pragma once

#include <string_view>

namespace zarvok {

// Content type for a file name, chosen by its extension (case-insensitive). Unknown extensions give
// "application/octet-stream". Text types carry "; charset=utf-8" so pages never guess the encoding.
std::string_view contentTypeFor(std::string_view fileName);

}  // namespace zarvok
