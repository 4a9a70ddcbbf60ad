#include "modeller/fileformat/object_format.h"

#include <string_view>

namespace modeller {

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

}  // namespace modeller
