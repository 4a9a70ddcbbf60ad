/*
 * Finds or makes the LWO2 data an object carries: the const lookups fall back to shared empty
 * values, the others create what is missing.
 */
#include "modeller/lwo2/lwo2_layout.h"

#include "modeller/lwo2/lwo2.h"

namespace modeller {

namespace {

const Lwo2Layout kNoLayout;
const Lwo2LayerLayout kNoLayerLayout;

}  // namespace

const Lwo2LayerLayout &Lwo2Layout::layer(uint32_t index) const
{
    return index < layers.size() ? layers[index] : kNoLayerLayout;
}

Lwo2LayerLayout &Lwo2Layout::layer(uint32_t index)
{
    // Growing may move the layers, so a reference from an earlier call must not be used
    // afterwards.
    if (index >= layers.size()) layers.resize(size_t(index) + 1);
    return layers[index];
}

const char *Lwo2Layout::format() const
{
    return kLwo2Name;
}

const Lwo2Layout &layoutOf(const Object &object)
{
    const auto *layout = dynamic_cast<const Lwo2Layout *>(object.keptByFormat.get());
    return layout ? *layout : kNoLayout;
}

Lwo2Layout &layoutOf(Object &object)
{
    auto *layout = dynamic_cast<Lwo2Layout *>(object.keptByFormat.get());
    if (layout) return *layout;
    // Reached with no data or another format's, which this assignment destroys.
    object.keptByFormat = std::make_unique<Lwo2Layout>();
    return static_cast<Lwo2Layout &>(*object.keptByFormat);
}

}  // namespace modeller
