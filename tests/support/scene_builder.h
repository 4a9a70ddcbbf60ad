// Small scenes built in code for the tests.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "modeller/hosting/host.h"

namespace support {

class SceneBuilder {
public:
    // Adds an object with one layer (file layer 0) and makes it current and foreground.
    explicit SceneBuilder(modeller::Host &host, std::string filename = "test.lwo", std::string altName = {});

    modeller::PointIndex point(float x, float y, float z, bool selected = false);
    modeller::PolygonIndex polygon(LWID type, std::initializer_list<modeller::PointIndex> corners,
                                   bool selected = false);
    modeller::PolygonIndex face(std::initializer_list<modeller::PointIndex> corners, bool selected = false);

    void tag(modeller::PolygonIndex polygon, LWID type, const char *text);
    const char *tag(modeller::PolygonIndex polygon, LWID type);

    modeller::VMap &vmap(LWID type, const std::string &name, int dimension);
    void pointValue(modeller::VMap &map, modeller::PointIndex point, std::initializer_list<float> value);
    void cornerValue(modeller::VMap &map, modeller::PointIndex point, modeller::PolygonIndex polygon,
                     std::initializer_list<float> value);

    // A new layer with that file number; `foreground` adds it to the foreground layers.
    uint32_t layer(int number, bool foreground);
    void useLayer(uint32_t layer) { layer_ = layer; }

    modeller::Host &host;
    uint32_t object;

private:
    uint32_t layer_ = 0;
};

std::vector<float> values(const float *value, int dimension);

}  // namespace support
