/*
 * Keeps the values an edit is about to overwrite, so that the edit can be undone or summed up
 * afterwards. Each tag type or vertex map touched has a subject, whose lists run in parallel: the
 * i-th noted entry owns the i-th old value. The note methods must run before the scene changes,
 * because only the first note of an element is kept and it has to hold the state before the edit.
 * Undo writes those old values back and empties the record, so a summary, which compares them with
 * the scene as it stands, has to be taken first.
 */
#include "modeller/edit/edit_record.h"

#include <algorithm>
#include <cstring>

namespace modeller {

// True only the first time an element is noted; callers add an old value only then, which keeps
// their lists in step with noted. The marks are one bit each: element 130 is bit 2 of word 2.
// Sizing by count, the number of elements expected, lets the marks grow once instead of at each
// higher element.
bool EditRecord::Olds::note(uint32_t element, uint32_t count)
{
    if (element >= marked.size() * 64) marked.resize((std::max(element + 1, count) + size_t(63)) / 64, 0);
    uint64_t &word = marked[element >> 6];
    uint64_t bit = uint64_t(1) << (element & 63);
    if (word & bit) return false;
    word |= bit;
    noted.push_back(element);
    return true;
}

// Calls visit with each element and its old values, or null where it had none. By block, a noted
// entry is a block number and all 64 places are visited, edited or not: place 5 of block 2 is
// element 133. A visitor must therefore accept elements that the edit never touched.
template <typename Visit> void EditRecord::Olds::forEach(uint32_t width, Visit visit) const
{
    for (size_t i = 0; i < noted.size(); ++i) {
        const float *old = at[i] == kNoValues ? nullptr : values.data() + at[i];
        if (!byBlock) {
            visit(noted[i], old);
            continue;
        }
        for (uint32_t place = 0; place < 64; ++place)
            visit(noted[i] * 64 + place, had[i] >> place & 1 ? old + size_t(place) * width : nullptr);
    }
}

EditRecord::Subject &EditRecord::subject(bool isTag, uint32_t key)
{
    // Notes tend to come in runs for one tag type or map, so the subject found last is tried
    // before the search.
    if (last_ < subjects_.size() && subjects_[last_].isTag == isTag && subjects_[last_].key == key)
        return subjects_[last_];
    // When the search fails, last_ ends at the old size, which is the index the new subject gets.
    for (last_ = 0; last_ < subjects_.size(); ++last_)
        if (subjects_[last_].isTag == isTag && subjects_[last_].key == key) return subjects_[last_];
    subjects_.push_back({isTag, key, false, {}});
    return subjects_.back();
}

void EditRecord::noteTag(LWID type, PolygonIndex polygon, uint32_t old, uint32_t elements)
{
    Olds &olds = subject(true, type).olds[0];
    if (olds.note(indexValue(polygon), elements)) olds.tags.push_back(old);
}

void EditRecord::noteValue(uint32_t map, bool corner, const ElementValues<float> &values, uint32_t element,
                           uint32_t elements)
{
    // a map made by this edit goes as a whole, and all it holds is new
    Subject &changed = subject(false, map);
    if (changed.created) return;
    Olds &olds = changed.olds[corner ? 1 : 0];
    // The old values are read from here, so the call has to come before the change to the element.
    const uint32_t width = values.width();
    // by blocks when the values are arrays, or none yet (their arrays will come)
    if (olds.noted.empty()) olds.byBlock = values.isDense() || values.count() == 0;
    if (!olds.byBlock) {
        if (!olds.note(element, elements)) return;
        const float *old = values.find(element);
        olds.had.push_back(old != nullptr);
        olds.at.push_back(old ? olds.values.size() : Olds::kNoValues);
        if (old) olds.values.insert(olds.values.end(), old, old + width);
        return;
    }
    // a block not noted yet holds what it held before the edit
    uint32_t block = element / 64;
    // Later notes in a block already kept end here, so a run of edits over neighbouring elements
    // copies each block once.
    if (!olds.note(block, elements / 64 + 1)) return;
    uint64_t presence = 0;
    if (values.isDense()) {
        presence = values.presenceOf(block);
    } else {
        for (uint32_t at = 0; at < 64; ++at)
            if (values.find(block * 64 + at)) presence |= uint64_t(1) << at;
    }
    // In this mode had is a mask with a bit for each of the 64 places; by element it is just 0 or
    // 1.
    olds.had.push_back(presence);
    olds.at.push_back(presence ? olds.values.size() : Olds::kNoValues);
    if (!presence) return;
    size_t start = olds.values.size();
    // Room is made for all 64 places, also the absent ones, so that a place alone gives its
    // offset: with width 3, place 5 starts 15 floats into the block.
    olds.values.resize(start + size_t(64) * width);
    for (uint32_t at = 0; at < 64; ++at)
        if (presence >> at & 1) {
            const float *old = values.find(block * 64 + at);
            std::copy(old, old + width, olds.values.begin() + long(start + size_t(at) * width));
        }
}

void EditRecord::noteMapCreated(uint32_t map)
{
    subject(false, map).created = true;
}

bool EditRecord::isMapCreated(uint32_t map) const
{
    for (const Subject &subject : subjects_)
        if (!subject.isTag && subject.key == map) return subject.created;
    return false;
}

// Counts entries, not elements: a block counts once for its 64 places, and the values of a map
// made by this edit are not noted.
size_t EditRecord::size() const
{
    size_t size = 0;
    for (const Subject &subject : subjects_)
        size += subject.olds[0].noted.size() + subject.olds[1].noted.size();
    return size;
}

void EditRecord::undo(Scene &scene, uint32_t object)
{
    Object &owner = scene.object(object);
    size_t created = 0;
    for (const Subject &subject : subjects_) {
        if (subject.isTag) {
            const Olds &olds = subject.olds[0];
            for (size_t i = 0; i < olds.noted.size(); ++i)
                scene.setTagValue(PolygonIndex{olds.noted[i]}, subject.key, olds.tags[i]);
            continue;
        }
        // a map made by this edit goes as a whole
        if (subject.created) {
            // Only counted here and removed after the loop; as these maps are the last ones, the
            // indices of the others hold throughout.
            ++created;
            continue;
        }
        VMap &map = owner.vmaps[subject.key];
        for (int kind = 0; kind < 2; ++kind) {
            const Olds &olds = subject.olds[kind];
            ElementValues<float> &values = kind == 0 ? map.points() : map.corners();
            uint32_t count = kind == 0 ? scene.pointCount() : scene.cornerCount();
            // Where whole blocks were kept, untouched neighbours are written back with the values
            // they already had, and places that were empty are cleared.
            olds.forEach(values.width(), [&](uint32_t element, const float *old) {
                if (old)
                    values.set(element, old, count);
                else
                    values.remove(element);
            });
        }
    }
    // maps made by this edit are the last ones
    for (; created > 0; --created)
        owner.vmaps.pop_back();
    subjects_.clear();
    last_ = 0;
}

namespace {

// Finds the change for this tag type or map, or appends an empty one, so that several records
// summarized into the same list add up in one entry.
EditChange &changeOf(std::vector<EditChange> &changes, bool isTag, LWID type, const std::string &map)
{
    for (EditChange &change : changes)
        if (change.isTag == isTag && change.type == type && change.map == map) return change;
    changes.push_back({isTag, type, map});
    return changes.back();
}

void listElement(EditChange &change, PointIndex point, PolygonIndex polygon, const float *before, const float *now,
                 int dimension)
{
    // Copies the values into the change and returns where they start, or kNone for none. With
    // dimension 3 and an empty list, an element with values before and after gets offsets 0 and 3.
    auto keep = [&](const float *values) {
        if (!values) return kNone;
        uint32_t offset = static_cast<uint32_t>(change.values.size());
        change.values.insert(change.values.end(), values, values + dimension);
        return offset;
    };
    uint32_t beforeAt = keep(before);
    change.elements.push_back({point, polygon, beforeAt, keep(now)});
}

// Adds the elements listed for one subject to its change; the offsets of their values move past
// the values already there.
void addListed(EditChange &change, const EditChange &listed)
{
    // Taken before the new values are appended: with 12 floats already there, a listed offset of 3
    // becomes 15, while kNone stays as it is.
    const uint32_t base = static_cast<uint32_t>(change.values.size());
    for (ChangedElement element : listed.elements) {
        if (element.before != kNone) element.before += base;
        if (element.after != kNone) element.after += base;
        change.elements.push_back(element);
    }
    change.values.insert(change.values.end(), listed.values.begin(), listed.values.end());
}

}  // namespace

// An element set back to where it was, bit for bit, changed nothing.
void EditRecord::summarize(const Scene &scene, uint32_t object, bool listElements,
                           std::vector<EditChange> &changes) const
{
    // Reads the scene as the edit left it and adds to changes without clearing what is there.
    const Object &owner = scene.object(object);
    for (const Subject &subject : subjects_) {
        if (subject.isTag)
            summarizeTag(scene, subject, listElements, changes);
        else
            summarizeMap(scene, owner.vmaps[subject.key], subject, listElements, changes);
    }
}

void EditRecord::summarizeTag(const Scene &scene, const Subject &subject, bool listElements,
                              std::vector<EditChange> &changes)
{
    uint32_t set = 0, removed = 0;
    std::vector<ChangedElement> listed;
    const Olds &olds = subject.olds[0];
    const TagColumn *column = scene.tagColumn(subject.key);
    for (size_t i = 0; i < olds.noted.size(); ++i) {
        const PolygonIndex polygon{olds.noted[i]};
        // Without a column for this type no polygon has such a tag now, so each one that had a tag
        // before counts as removed.
        uint32_t now = column ? column->value(polygon) : kNone;
        if (now == olds.tags[i]) continue;
        // A tag replaced by another counts as set; only one that is gone counts as removed.
        ++(now == kNone ? removed : set);
        if (listElements) listed.push_back({kNoPoint, polygon, olds.tags[i], now});
    }
    if (!set && !removed) return;
    EditChange &change = changeOf(changes, true, subject.key, {});
    change.set += set;
    change.removed += removed;
    change.elements.insert(change.elements.end(), listed.begin(), listed.end());
}

void EditRecord::summarizeMap(const Scene &scene, const VMap &map, const Subject &subject, bool listElements,
                              std::vector<EditChange> &changes)
{
    uint32_t set = 0, removed = 0;
    // Gathered apart with offsets from 0, because the change it joins may already hold values from
    // an earlier record.
    EditChange listed;  // the elements, when they are listed
    // a corner is listed as its point on its polygon
    auto list = [&](int kind, uint32_t element, const float *before, const float *now) {
        if (kind == 0)
            listElement(listed, PointIndex{element}, kNoPolygon, before, now, map.dimension);
        else
            listElement(listed, scene.pointIndex(scene.cornerHandle(CornerIndex{element})),
                        scene.cornerPolygon(CornerIndex{element}), before, now, map.dimension);
    };
    if (subject.created) {
        // a map this edit made keeps no old values: everything it holds is set
        set = static_cast<uint32_t>(map.pointValueCount() + map.cornerValueCount());
        if (listElements) {
            map.points().forEach([&](uint32_t point, const float *now) { list(0, point, nullptr, now); });
            map.corners().forEach([&](uint32_t corner, const float *now) { list(1, corner, nullptr, now); });
        }
    }
    for (int kind = 0; kind < 2; ++kind) {
        const ElementValues<float> &values = kind == 0 ? map.points() : map.corners();
        const uint32_t width = values.width();
        // A block brings along places that were not edited; they drop out below, being absent both
        // times or equal in every bit.
        subject.olds[kind].forEach(width, [&](uint32_t element, const float *before) {
            const float *now = values.find(element);
            if (!now && !before) return;
            // by the bits, as the file holds them: a NaN left alone equals nothing, -0 equals 0
            if (now && before && std::memcmp(now, before, sizeof(float) * width) == 0) return;
            ++(now ? set : removed);
            if (listElements) list(kind, element, before, now);
        });
    }
    // A map made by the edit is reported even when it holds no values, with both counts at 0.
    if (!set && !removed && !subject.created) return;
    EditChange &change = changeOf(changes, false, map.type, map.name);
    // Once set, this stays set when a later record only changes values of the same map.
    change.mapCreated = change.mapCreated || subject.created;
    change.set += set;
    change.removed += removed;
    addListed(change, listed);
}

}  // namespace modeller
