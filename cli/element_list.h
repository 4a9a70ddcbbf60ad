// `tessivane info --polygons` and `--points`: every polygon with its index, type, corners, tags
// and layer, every point with its index, position and layer, so that a user can find what to
// select. An index counts within its layer, as pol:N and pnt:N count with that layer alone in
// the foreground (--layer L).
#pragma once

#include <string>

#include "modeller/io/json_writer.h"
#include "modeller/scene/scene.h"

namespace cli {

std::string polygonListText(modeller::Scene &scene, uint32_t object);
std::string pointListText(const modeller::Scene &scene, uint32_t object);

// "polygonList" and "pointList" members of the file's object
void polygonListJson(modeller::JsonWriter &json, modeller::Scene &scene, uint32_t object);
void pointListJson(modeller::JsonWriter &json, const modeller::Scene &scene, uint32_t object);

}  // namespace cli
