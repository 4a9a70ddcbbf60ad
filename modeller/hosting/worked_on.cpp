/*
 * Walks the foreground layers once, counting points and polygons and noting the selected ones as
 * it goes.
 */
#include "worked_on.h"

namespace modeller {

const char *modeName(int mode)
{
    return mode == LWM_MODE_POINT ? "points" : mode == LWM_MODE_POLYGON ? "polygons" : "other";
}

WorkedOn workedOn(const Host &host)
{
    WorkedOn worked;
    worked.mode = host.selectionMode;
    // With no such object only the mode is filled in.
    if (host.currentObject >= host.scene.objectCount()) return worked;
    const Scene &scene = host.scene;
    const Object &object = scene.object(host.currentObject);
    for (uint32_t layer : object.foregroundInHostOrder()) {
        int number = object.layers[layer].number + 1;
        worked.layers.push_back(number);
        for (PointIndex point : object.layers[layer].points) {
            if (scene.point(point).selected) {
                ++worked.selectedPoints;
                // Each later hit overwrites this one, so the last stays. The index is the count
                // before this point and runs on across layers: after a layer of 4 points, the next
                // layer's second point is 5.
                worked.lastPoint = SourceElement{false, worked.points, number};
            }
            ++worked.points;
        }
        for (PolygonIndex polygon : object.layers[layer].polygons) {
            if (scene.polygon(polygon).selected) {
                ++worked.selectedPolygons;
                worked.lastPolygon = SourceElement{true, worked.polygons, number};
            }
            ++worked.polygons;
        }
    }
    return worked;
}

}  // namespace modeller
