#include "object_file.h"

#include <cerrno>

#include "modeller/formats/object_formats.h"

#include "file_run.h"
#include "system_reason.h"

namespace engine {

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

bool writeObject(const modeller::Host &host, const ObjectOutput &output, std::string &message)
{
    if (output.path != "-")
        return writeObjectFile(host.scene, host.currentObject, *output.file, *output.fileError, message);
    // made whole first, so that standard output never takes a part of an object
    std::vector<uint8_t> bytes;
    modeller::ObjectFileError fault;
    if (!modeller::writeObject(host.scene, host.currentObject, bytes, fault, output.path)) {
        fault.path = output.path;
        message = fault.message();
        return false;
    }
    std::ostream &out = *output.standardOutput;
    errno = 0;
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (out) return true;
    message = "cannot write the object to standard output" + systemReason(errno);
    return false;
}

}  // namespace engine
