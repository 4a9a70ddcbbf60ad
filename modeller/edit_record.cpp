/*
 * Keeps one old value for each polygon tag, point value or corner value noted during an edit, and
 * uses it to take the edit back or to report its net effect. The caller passes in the old value,
 * and note lets only the first one per element through to arrays that run parallel to elements.
 * undo and summarize find it again by that position, the floats of entry i starting at i times the
 * map's width. undo empties the record afterwards, while summarize leaves it as it is.
 */
#include "edit_record.h"

#include <algorithm>

namespace modeller {

// Returns true only for an element not marked before; callers append an old value just then, which
// keeps their arrays in step with elements. The bitmap is sized from count at the first note, so
// it seldom has to grow: count 1000 gives (1000 + 63) / 64 = 16 words at once. Element 70 is bit 6
// of word 1.
bool EditRecord::Olds::note(uint32_t element, uint32_t count)
{
    if (element >= marked.size() * 64) marked.resize((std::max(element + 1, count) + size_t(63)) / 64, 0);
    uint64_t &word = marked[element >> 6];
    uint64_t bit = uint64_t(1) << (element & 63);
    if (word & bit) return false;
    word |= bit;
    elements.push_back(element);
    return true;
}

// last_ remembers the subject between calls, so repeated notes for one map or tag type skip the
// search. If nothing matches, the loop ends with last_ at the index that push_back fills next.
// Adding a subject can move the others, so the returned reference is for immediate use.
EditRecord::Subject &EditRecord::subject(bool isTag, uint32_t key)
{
    if (last_ < subjects_.size() && subjects_[last_].isTag == isTag && subjects_[last_].key == key)
        return subjects_[last_];
    for (last_ = 0; last_ < subjects_.size(); ++last_)
        if (subjects_[last_].isTag == isTag && subjects_[last_].key == key) return subjects_[last_];
    subjects_.push_back({isTag, key, false, {}});
    return subjects_.back();
}

// A polygon tagged twice keeps the value from before the first change, which is the one undo has
// to restore.
void EditRecord::noteTag(LWID type, PolygonIndex polygon, uint32_t old, uint32_t elements)
{
    Olds &olds = subject(true, type).olds[0];
    if (olds.note(polygon, elements)) olds.tags.push_back(old);
}

namespace {

// An element without an old value still takes up dimension zeros, so that entry i can be found by
// multiplying. With dimension 3, entry 2 starts at float 6 whether or not entries 0 and 1 had
// values; had tells such zeros from real ones.
void keepOld(std::vector<uint8_t> &had, std::vector<float> &values, const float *old, int dimension)
{
    had.push_back(old != nullptr);
    if (old)
        values.insert(values.end(), old, old + dimension);
    else
        values.resize(values.size() + static_cast<size_t>(dimension));
}

}  // namespace

// dimension has to equal the width of the map's values, because undo and summarize step through
// the floats by that width. old is copied here, so it only has to last for the call.
void EditRecord::notePointValue(uint32_t map, PointIndex point, const float *old, int dimension, uint32_t elements)
{
    Olds &olds = subject(false, map).olds[0];
    if (olds.note(point, elements)) keepOld(olds.had, olds.values, old, dimension);
}

// Corners have their own Olds, since point 5 and corner 5 are different elements with the same
// number.
void EditRecord::noteCornerValue(uint32_t map, uint32_t corner, const float *old, int dimension, uint32_t elements)
{
    Olds &olds = subject(false, map).olds[1];
    if (olds.note(corner, elements)) keepOld(olds.had, olds.values, old, dimension);
}

// Marks the map for undo, which then drops it instead of restoring its values one by one.
void EditRecord::noteMapCreated(uint32_t map)
{
    subject(false, map).created = true;
}

// Counts elements, not changes: ten writes to one point value add 1.
size_t EditRecord::size() const
{
    size_t size = 0;
    for (const Subject &subject : subjects_)
        size += subject.olds[0].elements.size() + subject.olds[1].elements.size();
    return size;
}

void EditRecord::undo(Scene &scene, uint32_t object)
{
    Object &owner = scene.object(object);
    // Maps to drop are counted first and popped after the loop, so that the indices in the other
    // subjects' keys stay good while values are restored.
    size_t created = 0;
    for (const Subject &subject : subjects_) {
        if (subject.isTag) {
            const Olds &olds = subject.olds[0];
            for (size_t i = 0; i < olds.elements.size(); ++i)
                scene.setTagValue(olds.elements[i], subject.key, olds.tags[i]);
            continue;
        }
        // a map made by this edit goes as a whole
        if (subject.created) {
            ++created;
            continue;
        }
        VMap &map = owner.vmaps[subject.key];
        for (int kind = 0; kind < 2; ++kind) {
            const Olds &olds = subject.olds[kind];
            ElementValues<float> &values = kind == 0 ? map.points() : map.corners();
            uint32_t count = kind == 0 ? scene.pointCount() : scene.cornerCount();
            // Each element occurs once in elements, so the order does not matter. One that had no
            // value before the edit loses the one it was given.
            for (size_t i = 0; i < olds.elements.size(); ++i) {
                if (olds.had[i])
                    values.set(olds.elements[i], olds.values.data() + i * values.width(), count);
                else
                    values.remove(olds.elements[i]);
            }
        }
    }
    // maps made by this edit are the last ones
    for (; created > 0; --created)
        owner.vmaps.pop_back();
    subjects_.clear();
    last_ = 0;
}

namespace {

// An entry left by an earlier edit of the same command is reused, so its counts add up. The search
// is linear over the tag types and maps changed so far.
EditChange &changeOf(std::vector<EditChange> &changes, bool isTag, LWID type, const std::string &map)
{
    for (EditChange &change : changes)
        if (change.isTag == isTag && change.type == type && change.map == map) return change;
    changes.push_back({isTag, type, map});
    return changes.back();
}

// Notes one changed map value with its values before and after (null: none).
void listElement(EditChange &change, PointIndex point, PolygonIndex polygon, const float *before, const float *now,
                 int dimension)
{
    // Appends a value and returns where it starts. With dimension 3 and nothing stored yet, before
    // gets 0 and after 3; if there was no value before, before is kNone and after is 0.
    auto keep = [&](const float *values) {
        if (!values) return kNone;
        uint32_t offset = static_cast<uint32_t>(change.values.size());
        change.values.insert(change.values.end(), values, values + dimension);
        return offset;
    };
    uint32_t beforeAt = keep(before);
    change.elements.push_back({point, polygon, beforeAt, keep(now)});
}

}  // namespace

// An element set back to where it was changed nothing.
void EditRecord::summarize(const Scene &scene, uint32_t object, bool listElements,
                           std::vector<EditChange> &changes) const
{
    const Object &owner = scene.object(object);
    for (const Subject &subject : subjects_) {
        uint32_t set = 0, removed = 0;
        EditChange listed;  // the elements, when they are listed
        if (subject.isTag) {
            const Olds &olds = subject.olds[0];
            const TagColumn *column = scene.tagColumn(subject.key);
            for (size_t i = 0; i < olds.elements.size(); ++i) {
                // A tag type without a column has no values at all now, which reads the same as a
                // polygon without the tag.
                uint32_t now = column ? column->value(olds.elements[i]) : kNone;
                if (now == olds.tags[i]) continue;
                // Ending without a tag counts as removed, any other difference as set, whether or
                // not there was a tag before.
                ++(now == kNone ? removed : set);
                if (listElements) listed.elements.push_back({kNone, olds.elements[i], olds.tags[i], now});
            }
            if (set || removed) {
                EditChange &change = changeOf(changes, true, subject.key, {});
                change.set += set;
                change.removed += removed;
                change.elements.insert(change.elements.end(), listed.elements.begin(), listed.elements.end());
            }
            continue;
        }
        const VMap &map = owner.vmaps[subject.key];
        // A map made by this edit gets no special count here: its values are reported through
        // their notes, like those of other maps.
        for (int kind = 0; kind < 2; ++kind) {
            const Olds &olds = subject.olds[kind];
            const ElementValues<float> &values = kind == 0 ? map.points() : map.corners();
            const uint32_t width = values.width();
            for (size_t i = 0; i < olds.elements.size(); ++i) {
                const float *now = values.find(olds.elements[i]);
                const float *before = olds.had[i] ? olds.values.data() + i * width : nullptr;
                // A value that was added and then removed again has neither side and counts as no
                // change.
                if (!now && !before) continue;
                if (now && before && std::equal(now, now + width, before)) continue;
                ++(now ? set : removed);
                if (!listElements) continue;
                // a corner is listed as its point on its polygon
                const uint32_t element = olds.elements[i];
                // Point values carry no polygon, which is how a reader of the list tells them from
                // corner values.
                if (kind == 0)
                    listElement(listed, element, kNone, before, now, map.dimension);
                else
                    listElement(listed, scene.pointIndex(scene.cornerHandle(element)), scene.cornerPolygon(element),
                                before, now, map.dimension);
            }
        }
        // A new map gets an entry even with no values in it, so that the report shows it was made.
        if (set || removed || subject.created) {
            EditChange &change = changeOf(changes, false, map.type, map.name);
            change.mapCreated = change.mapCreated || subject.created;
            change.set += set;
            change.removed += removed;
            // offsets of the listed values move past the values already there
            const uint32_t base = static_cast<uint32_t>(change.values.size());
            // The loop takes copies, so listed keeps its own offsets. If change.values already
            // holds 4 floats, an offset of 3 becomes 7, while kNone has to stay kNone.
            for (ChangedElement element : listed.elements) {
                if (element.before != kNone) element.before += base;
                if (element.after != kNone) element.after += base;
                change.elements.push_back(element);
            }
            change.values.insert(change.values.end(), listed.values.begin(), listed.values.end());
        }
    }
}

}  // namespace modeller
