/*
 * Picks a row of the format table by a file's first bytes, an object's kept data or an output's
 * name. Without a match the first row or the object's own format serves, so the table must not be
 * empty.
 */
#include "modeller/fileformat/object_format.h"

#include <algorithm>
#include <cctype>

namespace modeller {

namespace {

bool hasExtension(std::string_view name, std::string_view extension)
{
    // A shorter name would wrap the subtraction below and make substr throw.
    if (name.size() < extension.size()) return false;
    std::string_view end = name.substr(name.size() - extension.size());
    return std::equal(end.begin(), end.end(), extension.begin(), extension.end(), [](char a, char b) {
        // tolower is undefined for negative values other than EOF, which a plain char can hold.
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

}  // namespace

const ObjectFormat &formatToRead(std::span<const ObjectFormat> formats, std::span<const uint8_t> start)
{
    for (const ObjectFormat &format : formats)
        if (format.recognises(start)) return format;
    return formats.front();
}

const ObjectFormat &formatOf(std::span<const ObjectFormat> formats, const Object &object)
{
    if (object.keptByFormat) {
        const std::string_view keeper = object.keptByFormat->format();
        for (const ObjectFormat &format : formats)
            if (keeper == format.name) return format;
    }
    return formats.front();
}

const ObjectFormat &formatToWrite(std::span<const ObjectFormat> formats, const Object &object,
                                  std::string_view outputName)
{
    const ObjectFormat &own = formatOf(formats, object);
    // Tested first, so that it wins over an earlier row sharing its extension.
    if (hasExtension(outputName, own.extension)) return own;
    for (const ObjectFormat &format : formats)
        if (hasExtension(outputName, format.extension)) return format;
    return own;
}

}  // namespace modeller
