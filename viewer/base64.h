// Base64 (RFC 4648, with padding) appended to a text: how the page carries its binary arrays.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace viewer {

void appendBase64(std::string &text, const void *data, size_t size);

}  // namespace viewer
