/*
 * Converts text between UTF-8 and code page 932 and takes UTF-8 apart into code points. isUtf8
 * walks the bytes one sequence at a time and decides the path: decodeText returns valid input
 * unchanged and sends anything else through Cp932Decoder character by character, while encodeCp932
 * refuses input that is not UTF-8. The conversions themselves are done by the Windows API or by
 * iconv, and both branches report failure through their result.
 */
#include "modeller/io/file_text.h"

#include <cstdint>
#include <cstdio>

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

namespace modeller {

namespace {

// The length of the UTF-8 sequence that starts at text[at], or 0 when the bytes there are not one.
size_t utf8Length(std::string_view text, size_t at)
{
    unsigned char lead = static_cast<unsigned char>(text[at]);
    // C0 and C1 could only start overlong forms and F5 upwards would pass U+10FFFF, so they get 0,
    // as do continuation bytes.
    size_t length = lead < 0x80                    ? 1
                    : lead >= 0xC2 && lead <= 0xDF ? 2
                    : lead >= 0xE0 && lead <= 0xEF ? 3
                    : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                   : 0;
    if (length == 0 || at + length > text.size()) return 0;
    for (size_t i = 1; i < length; ++i)
        if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return 0;
    unsigned char second = length > 1 ? static_cast<unsigned char>(text[at + 1]) : 0;
    // The second byte settles what the lead cannot: after E0 or F0 a low one is overlong, after ED
    // a high one makes a surrogate, after F4 a high one passes U+10FFFF.
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) || (lead == 0xF0 && second < 0x90) ||
        (lead == 0xF4 && second > 0x8F))
        return 0;
    return length;
}


constexpr const char *kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// Code page 932 lead bytes: a character is one byte, or two when it starts with one of these.
bool isLeadByte(unsigned char byte)
{
    // A1 to DF lie between the two ranges because they are single-byte characters, the half-width
    // katakana.
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// Code page 932 characters to UTF-8, one at a time so that a byte the code page lacks spoils only
// itself.
class Cp932Decoder {
public:
#ifdef _WIN32
    bool decode(std::string_view character, std::string &out)
    {
        wchar_t wide[2];
        int units = MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, character.data(), static_cast<int>(character.size()),
                                        wide, 2);
        // An invalid character gives 0 units, and out is then left untouched.
        if (units != 1) return false;
        appendUtf8(out, wide[0]);
        return true;
    }
#else
    Cp932Decoder() : converter_(iconv_open("UTF-8", "CP932")) {}
    ~Cp932Decoder()
    {
        if (converter_ != kNone) iconv_close(converter_);
    }
    // A copy would close the same iconv descriptor a second time.
    Cp932Decoder(const Cp932Decoder &) = delete;
    Cp932Decoder &operator=(const Cp932Decoder &) = delete;

    bool decode(std::string_view character, std::string &out)
    {
        // Without a converter each character is refused, so decodeText puts U+FFFD for every byte
        // from 0x80 up.
        if (converter_ == kNone) return false;
        char buffer[8];
        char *in = const_cast<char *>(character.data()), *to = buffer;
        size_t inLeft = character.size(), outLeft = sizeof buffer;
        bool whole = iconv(converter_, &in, &inLeft, &to, &outLeft) != static_cast<size_t>(-1) && inLeft == 0;
        iconv(converter_, nullptr, nullptr, nullptr, nullptr);  // back to the initial state after a fault
        // Appended only on success, so that a refused character leaves nothing before its
        // replacement.
        if (whole) out.append(buffer, static_cast<size_t>(to - buffer));
        return whole;
    }

private:
    static inline const iconv_t kNone = reinterpret_cast<iconv_t>(-1);
    iconv_t converter_;
#endif
};

}  // namespace

bool encodeCp932(std::string_view utf8, std::string &bytes)
{
    bytes.clear();
    if (!isUtf8(utf8)) return false;
#ifdef _WIN32
    int size = static_cast<int>(utf8.size());
    // The first call only measures; the second fills a string of exactly that many units.
    int units = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), units);
    BOOL lossy = FALSE;
    // Best-fit mapping is off, so a character the code page lacks sets lossy instead of turning
    // into a similar one.
    int length = WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, wide.data(), units, nullptr, 0, nullptr, &lossy);
    bytes.resize(static_cast<size_t>(length));
    WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, wide.data(), units, bytes.data(), length, nullptr, &lossy);
    return !lossy;
#else
    iconv_t converter = iconv_open("CP932", "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1)) return false;
    bytes.resize(utf8.size() + 1);  // no character takes more bytes there than in UTF-8
    char *in = const_cast<char *>(utf8.data()), *out = bytes.data();
    size_t inLeft = utf8.size(), outLeft = bytes.size();
    bool whole = iconv(converter, &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1) && inLeft == 0;
    iconv_close(converter);
    // outLeft is the unused room at the end. After a failure the bytes converted so far remain, so
    // the result counts only when true is returned.
    bytes.resize(bytes.size() - outLeft);
    return whole;
#endif
}

bool isUtf8(std::string_view bytes)
{
    for (size_t i = 0; i < bytes.size();) {
        // The length is at least 1 for a valid sequence, so the loop always advances. Empty input
        // counts as valid.
        size_t length = utf8Length(bytes, i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

DecodedText decodeText(std::string_view bytes)
{
    if (isUtf8(bytes)) return {std::string(bytes), false};
    DecodedText text{{}, true};
    Cp932Decoder decoder;
    for (size_t i = 0; i < bytes.size();) {
        unsigned char byte = static_cast<unsigned char>(bytes[i]);
        // A pair is taken whole, as its second byte may look like ASCII: 83 41 is one katakana,
        // not a stray byte and an A. A lead byte that ends the text goes alone and is refused.
        size_t length = isLeadByte(byte) && i + 1 < bytes.size() ? 2 : 1;
        if (byte < 0x80) {
            text.utf8 += static_cast<char>(byte);
        } else if (!decoder.decode(bytes.substr(i, length), text.utf8)) {
            // a bad sequence spoils its first byte only: the next may start a character of its own
            text.utf8 += kReplacement;
            length = 1;
        }
        i += length;
    }
    return text;
}

void appendUtf8(std::string &out, uint32_t code)
{
    // Six bits go into each continuation byte and the rest into the lead: U+3042 becomes E3 81 82.
    // The code is not checked, so the caller must pass a valid one.
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

uint32_t codePointAt(std::string_view text, size_t at, size_t &length)
{
    // Nothing is checked against the end of text, hence the need for valid UTF-8. The cast to
    // unsigned char keeps bytes from 0x80 up from turning negative.
    auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(text[at + i])); };
    uint32_t lead = byte(0);
    if (lead < 0x80) return length = 1, lead;
    if (lead < 0xE0) return length = 2, (lead & 0x1F) << 6 | (byte(1) & 0x3F);
    if (lead < 0xF0) return length = 3, (lead & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
    return length = 4, (lead & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 | (byte(3) & 0x3F);
}

}  // namespace modeller
