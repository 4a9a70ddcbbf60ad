/*
 * Records each point's place in its layer's point list, counted from zero, for all layers of one
 * object.
 */
#include "layer_index.h"

namespace cli {

PointsInLayers::PointsInLayers(const modeller::Scene &scene, uint32_t object)
{
    for (const modeller::Layer &layer : scene.object(object).layers)
        for (uint32_t index = 0; index < layer.points.size(); ++index)
            index_.emplace(layer.points[index], index);
}

}  // namespace cli
