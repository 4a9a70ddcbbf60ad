// What an open mesh edit replaced, so that it can be played back on an abort and counted for the
// host's report when the edit is kept. Each tag type and each map the edit touches has its own
// record: a mark per element, so that an element's old value is kept once, and the old values in
// one block. Undo and the count cost what the edit changed, with no look-up per value.
#pragma once

#include <cstdint>
#include <vector>

#include "modeller/edit/edit_change.h"
#include "modeller/scene/scene.h"

namespace modeller {

class EditRecord {
public:
    // Each note gives the value before the change (null or kNone: none); `elements` is how many
    // elements of that kind the scene has.
    void noteTag(LWID type, PolygonIndex polygon, uint32_t old, uint32_t elements);
    // A value of a map by point (`corner` false) or by corner, before it changes in `values`.
    void noteValue(uint32_t map, bool corner, const ElementValues<float> &values, uint32_t element, uint32_t elements);
    void noteMapCreated(uint32_t map);
    bool isMapCreated(uint32_t map) const;

    // Puts back everything noted and forgets it.
    void undo(Scene &scene, uint32_t object);
    // Adds what the kept edit changed, net of values put back, to changes, in the order the edit
    // first touched each tag type and map; with listElements also every changed element with its
    // values before and after.
    void summarize(const Scene &scene, uint32_t object, bool listElements, std::vector<EditChange> &changes) const;
    // how many elements, or blocks of them, have their old values kept
    size_t size() const;

private:
    // The old values of one kind of element of one subject. A map's values that were dense, or
    // none, when first touched are kept by blocks of 64 elements, each copied whole the first time
    // one of its elements changes (a block that held none keeps no values); others element by element.
    struct Olds {
        bool byBlock = false;
        std::vector<uint64_t> marked;  // a bit per element, or per block, already noted
        std::vector<uint32_t> noted;   // the elements, or blocks, in the order noted
        std::vector<uint64_t> had;     // per element whether it had a value, or per block its presence bits
        std::vector<size_t> at;        // where each element's, or block's, old values start in values
        std::vector<float> values;     // a map's old values: its dimension per element, 64 times that per block
        std::vector<uint32_t> tags;    // a tag type's old values
        static constexpr size_t kNoValues = SIZE_MAX;  // in at: an element, or a block, that had none
        bool note(uint32_t element, uint32_t elements);
        // calls visit(element, old value or null) for every element noted
        template <typename Visit> void forEach(uint32_t width, Visit visit) const;
    };
    // a tag type, or a vertex map by its index in the object
    struct Subject {
        bool isTag;
        uint32_t key;
        bool created = false;
        Olds olds[2];  // tags: by polygon; maps: by point, then by corner
    };
    Subject &subject(bool isTag, uint32_t key);
    // summarize, for a tag type and for a map
    static void summarizeTag(const Scene &scene, const Subject &subject, bool listElements,
                             std::vector<EditChange> &changes);
    static void summarizeMap(const Scene &scene, const VMap &map, const Subject &subject, bool listElements,
                             std::vector<EditChange> &changes);

    std::vector<Subject> subjects_;  // in the order first touched
    uint32_t last_ = 0;              // the subject noted last, which the next note most likely shares
};

}  // namespace modeller
