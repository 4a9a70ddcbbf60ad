/*
 * Builds small scenes directly in a host's scene. The constructor adds the object that the other
 * methods work on, and new points and polygons go to the layer held in layer_, which layer() and
 * useLayer() change. The indexes returned for points and polygons are what the tag and map value
 * calls take.
 */
#include "support/scene_builder.h"

#include <algorithm>

namespace support {

SceneBuilder::SceneBuilder(modeller::Host &h, std::string filename, std::string altName) : host(h)
{
    object = host.scene.addObject(std::move(filename), std::move(altName));
    layer_ = host.scene.addLayer(object, 0);
    host.currentObject = object;
}

modeller::PointIndex SceneBuilder::point(float x, float y, float z, bool selected)
{
    modeller::PointIndex index = host.scene.addPoint(object, layer_, {x, y, z});
    host.scene.point(index).selected = selected;
    return index;
}

modeller::PolygonIndex SceneBuilder::polygon(LWID type, std::initializer_list<modeller::PointIndex> corners,
                                             bool selected)
{
    std::vector<modeller::PointIndex> list(corners);
    modeller::PolygonIndex index = host.scene.addPolygon(object, layer_, type, list);
    host.scene.polygon(index).selected = selected;
    return index;
}

modeller::PolygonIndex SceneBuilder::face(std::initializer_list<modeller::PointIndex> corners, bool selected)
{
    return polygon(lwid("FACE"), corners, selected);
}

void SceneBuilder::tag(modeller::PolygonIndex polygon, LWID type, const char *text)
{
    host.scene.setTagText(polygon, type, text);
}

const char *SceneBuilder::tag(modeller::PolygonIndex polygon, LWID type)
{
    return host.scene.tagText(polygon, type);
}

modeller::VMap &SceneBuilder::vmap(LWID type, const std::string &name, int dimension)
{
    // An existing map of this type and name comes back as it is, and the dimension asked for is
    // then ignored.
    if (modeller::VMap *map = host.scene.findVMap(object, type, name)) return *map;
    return host.scene.addVMap(object, type, name, dimension);
}

void SceneBuilder::pointValue(modeller::VMap &map, modeller::PointIndex point, std::initializer_list<float> value)
{
    std::vector<float> v(value);
    // A short list is filled with zeros up to the map's dimension, since the map gets a bare
    // pointer without a length: {1} on a map of dimension 3 passes 1, 0, 0.
    v.resize(std::max<size_t>(v.size(), static_cast<size_t>(map.dimension)));
    map.setPointValue(host.scene, point, v.data());
}

void SceneBuilder::cornerValue(modeller::VMap &map, modeller::PointIndex point, modeller::PolygonIndex polygon,
                               std::initializer_list<float> value)
{
    std::vector<float> v(value);
    v.resize(std::max<size_t>(v.size(), static_cast<size_t>(map.dimension)));
    map.setCornerValue(host.scene, point, polygon, v.data());
}

uint32_t SceneBuilder::layer(int number, bool foreground)
{
    uint32_t index = host.scene.addLayer(object, number);
    if (foreground) {
        auto &list = host.scene.object(object).foreground;
        // The search keeps an index from standing twice in the foreground list.
        if (std::find(list.begin(), list.end(), index) == list.end()) list.push_back(index);
    }
    layer_ = index;
    return index;
}

std::vector<float> values(const float *value, int dimension)
{
    // No value gives an empty vector, which differs from a value of zeros.
    if (!value) return {};
    return std::vector<float>(value, value + dimension);
}

}  // namespace support
