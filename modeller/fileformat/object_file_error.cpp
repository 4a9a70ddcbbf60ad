/*
 * Builds the one-line text of a file error, giving the byte offset only where it means something.
 */
#include "modeller/fileformat/object_file_error.h"

namespace modeller {

std::string ObjectFileError::message() const
{
    if (status == ObjectFileStatus::IoError || status == ObjectFileStatus::Unwritable) return path + ": " + what;
    return path + ": offset " + std::to_string(offset) + ": " + what;
}

}  // namespace modeller
