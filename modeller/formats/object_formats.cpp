/*
 * Each call picks a row of one table and forwards to that row's functions. Files, opened by path
 * or already open, go through an ObjectInput that is given the table, and its chosen format then
 * reads its bytes; bytes in memory have no ObjectInput and are matched by their start alone.
 * Writing and listing surfaces pick the row from the object instead.
 */
#include "modeller/formats/object_formats.h"

#include "modeller/lwo2/lwo2.h"

namespace modeller {

namespace {

// One row per format: a second is one more row here and its own folder beside modeller/lwo2.
const ObjectFormat kFormats[] = {
    {kLwo2Name, ".lwo", recognisesLwo2, checkFormHeader, formLength, kBytesPastForm, readLwo2, writeLwo2,
     readLwo2Surfaces},
};

bool readInput(Scene &scene, ObjectInput &input, const std::string &name, uint32_t &object, ObjectFileError &error)
{
    // The format gets the input itself besides its bytes; readObject has none and passes null
    // there.
    return input.format().read(scene, input.bytes(), name, object, error, &input);
}

// Appends to a vector it only refers to, so the vector must outlive the sink.
struct VectorSink : ByteSink {
    std::vector<uint8_t> &bytes;
    explicit VectorSink(std::vector<uint8_t> &to) : bytes(to) {}
    bool write(const uint8_t *data, size_t size) override
    {
        bytes.insert(bytes.end(), data, data + size);
        return true;
    }
};

}  // namespace

std::span<const ObjectFormat> objectFormats()
{
    return kFormats;
}

bool openObjectFile(ObjectInput &input, const std::string &path, ObjectFileError &error)
{
    // Drops what an earlier call left, and names the file before anything can fail.
    error = {};
    error.path = path;
    return input.open(path, kFormats, error);
}

bool readObjectFile(Scene &scene, const std::string &path, uint32_t &object, ObjectFileError &error)
{
    ObjectInput input;
    // The read runs only if the open succeeded.
    return openObjectFile(input, path, error) && readInput(scene, input, path, object, error);
}

bool readObjectOpenFile(Scene &scene, int file, const std::string &name, uint32_t &object, ObjectFileError &error)
{
    error = {};
    error.path = name;
    ObjectInput input;
    return input.read(file, kFormats, error) && readInput(scene, input, name, object, error);
}

bool readObject(Scene &scene, std::span<const uint8_t> bytes, const std::string &name, uint32_t &object,
                ObjectFileError &error)
{
    // first() may not ask for more than the span holds, hence the min for short input; the read
    // below still gets all the bytes.
    const ObjectFormat &format = formatToRead(kFormats, bytes.first(std::min(bytes.size(), kStartBytes)));
    return format.read(scene, bytes, name, object, error, nullptr);
}

bool writeObject(const Scene &scene, uint32_t object, ByteSink &sink, ObjectFileError &error,
                 std::string_view outputName)
{
    // an object the scene does not hold is the first format's to refuse
    const ObjectFormat &format =
        object < scene.objectCount() ? formatToWrite(kFormats, scene.object(object), outputName) : kFormats[0];
    return format.write(scene, object, sink, error);
}

bool writeObject(const Scene &scene, uint32_t object, std::vector<uint8_t> &bytes, ObjectFileError &error,
                 std::string_view outputName)
{
    bytes.clear();
    VectorSink sink(bytes);
    if (writeObject(scene, object, sink, error, outputName)) return true;
    // A failed write may have appended some bytes already.
    bytes.clear();
    return false;
}

ObjectSurfaces objectSurfaces(const Object &object)
{
    return formatOf(kFormats, object).surfaces(object);
}

}  // namespace modeller
