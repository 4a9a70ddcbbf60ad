#include "object_file.h"

#include "modeller/formats/object_formats.h"

namespace cli {

bool writeObjectFile(const modeller::Scene &scene, uint32_t object, modeller::OutputFile &file,
                     const modeller::OutputError &fileError, std::string &message)
{
    modeller::ObjectFileError writing;
    if (modeller::writeObject(scene, object, file, writing, fileError.path) && file.commit()) return true;
    // a write the file did not take, or a commit that failed, is told by the file with the
    // system's reason; what the format cannot hold is the writer's to tell
    if (writing.status == modeller::ObjectFileStatus::Unwritable) {
        writing.path = fileError.path;
        message = writing.message();
    } else {
        message = fileError.message();
    }
    return false;
}

bool writeObjectFile(const modeller::Scene &scene, uint32_t object, const std::string &path, std::string &message)
{
    modeller::OutputFile file;
    modeller::OutputError fileError;
    if (file.open(path, fileError)) return writeObjectFile(scene, object, file, fileError, message);
    message = fileError.message();
    return false;
}

}  // namespace cli
