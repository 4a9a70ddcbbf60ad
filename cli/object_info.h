// What `tessivane info` tells about an object: its layers with point and polygon counts by polygon
// type, its polygon tag types with their distinct values, and its vertex maps; as text for people
// or as the members of the file's JSON object.
#pragma once

#include <string>

#include "modeller/io/json_writer.h"
#include "modeller/scene/scene.h"

namespace cli {

std::string objectInfo(modeller::Scene &scene, uint32_t object);
void objectInfoJson(modeller::JsonWriter &json, modeller::Scene &scene, uint32_t object);

}  // namespace cli
