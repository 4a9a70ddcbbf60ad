// `tessivane info --values TYPE:NAME`: every value a vertex map holds, per point and per polygon
// corner, with the layer and the indices that --select counts.
#pragma once

#include <string>

#include "modeller/io/json_writer.h"
#include "modeller/scene/scene.h"

namespace cli {

// The map that TYPE:NAME names (the type with or without its padding); null with the reason,
// naming the maps the object has, when it has none of that type and name.
const modeller::VMap *findMap(const modeller::Object &object, const std::string &typeAndName, std::string &error);

std::string mapValuesText(const modeller::Scene &scene, uint32_t object, const modeller::VMap &map);
// the "mapValues" member of the file's object
void mapValuesJson(modeller::JsonWriter &json, const modeller::Scene &scene, uint32_t object,
                   const modeller::VMap &map);

}  // namespace cli
