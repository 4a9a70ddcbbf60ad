/*
 * Counts the points and polygons in the foreground layers of the host's current object and
 * remembers the last selected one of each kind. The command's table entry and the selection mode
 * then decide which of the two, if either, becomes the source.
 */
#include "worked_on.h"

#include "command_table.h"

namespace cli {

namespace {

// Which elements a command copies from one to the others in this mode: polygons, points, or none.
enum class Copies { Nothing, Polygons, Points };

Copies copies(std::string_view command, int mode)
{
    const CommandEntry *entry = findCommand(command);
    // A command that is not in the table is treated as one that copies nothing.
    switch (entry ? entry->source : CopySource::None) {
    case CopySource::Polygon: return Copies::Polygons;
    case CopySource::ModeElement:
        return mode == LWM_MODE_POINT ? Copies::Points : mode == LWM_MODE_POLYGON ? Copies::Polygons : Copies::Nothing;
    case CopySource::None: break;
    }
    return Copies::Nothing;
}

}  // namespace

const char *modeName(int mode)
{
    return mode == LWM_MODE_POINT ? "points" : mode == LWM_MODE_POLYGON ? "polygons" : "other";
}

WorkedOn workedOn(const modeller::Host &host, std::string_view command)
{
    WorkedOn worked;
    worked.mode = host.selectionMode;
    // Without a valid current object only the mode is filled in.
    if (host.currentObject >= host.scene.objectCount()) return worked;
    const modeller::Scene &scene = host.scene;
    const modeller::Object &object = scene.object(host.currentObject);
    std::optional<SourceElement> lastPoint, lastPolygon;
    for (uint32_t layer : object.foregroundInHostOrder()) {
        int number = object.layers[layer].number + 1;
        worked.layers.push_back(number);
        for (modeller::PointIndex point : object.layers[layer].points) {
            if (scene.point(point).selected) {
                ++worked.selectedPoints;
                // Taken before the count goes up, so the index starts at 0 and runs on across
                // layers: after a layer of 4 points, the next layer's third point has index 6.
                lastPoint = SourceElement{false, worked.points, number};
            }
            ++worked.points;
        }
        for (modeller::PolygonIndex polygon : object.layers[layer].polygons) {
            if (scene.polygon(polygon).selected) {
                ++worked.selectedPolygons;
                lastPolygon = SourceElement{true, worked.polygons, number};
            }
            ++worked.polygons;
        }
    }
    switch (copies(command, worked.mode)) {
    case Copies::Polygons:
        // A single selected element has no other to copy to, so source stays empty.
        if (worked.selectedPolygons >= 2) worked.source = lastPolygon;
        break;
    case Copies::Points:
        if (worked.selectedPoints >= 2) worked.source = lastPoint;
        break;
    case Copies::Nothing: break;
    }
    return worked;
}

}  // namespace cli
