/*
 * Looks up an object's layout and its layers' parts: const access falls back to shared empty
 * records, non-const access creates what is missing.
 */
#include "modeller/lwo2/lwo2_layout.h"

namespace modeller {

namespace {

const Lwo2Layout kNoLayout;
const Lwo2LayerLayout kNoLayerLayout;

void release(Lwo2Layout *layout)
{
    delete layout;
}

}  // namespace

const Lwo2LayerLayout &Lwo2Layout::layer(uint32_t index) const
{
    return index < layers.size() ? layers[index] : kNoLayerLayout;
}

Lwo2LayerLayout &Lwo2Layout::layer(uint32_t index)
{
    // Growing can move the parts, so references returned earlier go stale; with one part, index 3
    // adds empty parts 1 to 3.
    if (index >= layers.size()) layers.resize(size_t(index) + 1);
    return layers[index];
}

const Lwo2Layout &layoutOf(const Object &object)
{
    return object.lwo2Layout ? *object.lwo2Layout : kNoLayout;
}

Lwo2Layout &layoutOf(Object &object)
{
    // The release function goes along as the pointer's deleter.
    if (!object.lwo2Layout) object.lwo2Layout = {new Lwo2Layout, {release}};
    return *object.lwo2Layout;
}

}  // namespace modeller
