// An object written to a file: the bytes of the writer the format seam chooses go into an OutputFile,
// which takes the place of the file only once they are all written. Either side's failure becomes
// the one message the program prints, naming the file: the output's with the system's reason, or
// what the format cannot hold.
#pragma once

#include <cstdint>
#include <string>

#include "modeller/hosting/host.h"
#include "modeller/io/output_file.h"
#include "modeller/scene/scene.h"

namespace engine {

// Writes the object into a file opened before, with the error it was opened with, and puts it in
// place. False with the message set.
bool writeObjectFile(const modeller::Scene &scene, uint32_t object, modeller::OutputFile &file,
                     const modeller::OutputError &fileError, std::string &message);

// The same into a file opened here.
bool writeObjectFile(const modeller::Scene &scene, uint32_t object, const std::string &path, std::string &message);

struct ObjectOutput;

// Writes the host's current object where the output says: into its file, opened before, or whole
// to standard output for "-", so that standard output never takes a part of an object. False
// with the message set.
bool writeObject(const modeller::Host &host, const ObjectOutput &output, std::string &message);

}  // namespace engine
