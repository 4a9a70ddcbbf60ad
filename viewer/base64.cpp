/*
 * Extends the text once to its final length, then fills the new part in place, four digits per
 * three bytes.
 */
#include "base64.h"

namespace viewer {

// Data split over several calls needs multiples of three until the last, since a remainder is
// padded at once.
void appendBase64(std::string &text, const void *data, size_t size)
{
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const auto *bytes = static_cast<const uint8_t *>(data);
    size_t start = text.size();
    // Rounds up to whole groups: 4 bytes take 8 characters.
    text.resize(start + (size + 2) / 3 * 4);
    char *out = text.data() + start;
    size_t whole = size - size % 3;
    for (size_t i = 0; i < whole; i += 3) {
        uint32_t group = uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 | bytes[i + 2];
        out[0] = kDigits[group >> 18];
        out[1] = kDigits[group >> 12 & 63];
        out[2] = kDigits[group >> 6 & 63];
        out[3] = kDigits[group & 63];
        out += 4;
    }
    // A lone 0xFF becomes "/w==".
    if (size % 3) {
        uint32_t group = uint32_t(bytes[whole]) << 16 | (size % 3 == 2 ? uint32_t(bytes[whole + 1]) << 8 : 0);
        out[0] = kDigits[group >> 18];
        out[1] = kDigits[group >> 12 & 63];
        out[2] = size % 3 == 2 ? kDigits[group >> 6 & 63] : '=';
        out[3] = '=';
    }
}

}  // namespace viewer
