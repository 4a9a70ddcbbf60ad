// Values of one width for some of the elements of a kind (points, polygon corners, polygons),
// reached by element index. A single value is kept alone with its element, with no hash; while
// few elements hold a value they sit in a hash keyed by element; once an eighth of the elements up
// to the highest one set do, they move into arrays indexed by element with a bit of presence each,
// and back should a far element make the arrays too sparse. So a map or tag type that few elements
// carry costs in proportion to those elements, one element's value costs the record and that value
// alone, a full one costs a few array reads per look-up, and values written from the first element
// on turn dense at once.
#pragma once

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "modeller/scene/large_arrays.h"

namespace modeller {

template <typename T> class ElementValues {
public:
    explicit ElementValues(uint32_t width) : width_(width) {}

    uint32_t width() const { return width_; }
    size_t count() const { return count_; }
    bool isDense() const { return dense_; }

    // The element's values, or null when it has none.
    [[gnu::always_inline]] const T *find(uint32_t element) const
    {
        if (dense_) {
            if (element >= size_ || !present(element)) return nullptr;
            return width_ ? values_.data() + size_t(element) * width_ : kNoValues;
        }
        if (!index_) return count_ > 0 && element == highest_ ? (width_ ? values_.data() : kNoValues) : nullptr;
        auto found = index_->slots.find(element);
        if (found == index_->slots.end()) return nullptr;
        return width_ ? values_.data() + found->second : kNoValues;
    }
    T *find(uint32_t element) { return const_cast<T *>(std::as_const(*this).find(element)); }

    // Sets the element's values; `elements` is how many elements of the kind exist, which decides
    // when the values turn dense. A reader sets millions in a row, so the place the dense arrays
    // already hold is written inline and only the rest goes through a call.
    [[gnu::always_inline]] void set(uint32_t element, const T *value, uint32_t elements)
    {
        if (dense_ && element < size_) return store(element, value);
        setElsewhere(element, value, elements);
    }

    // One reader's claims on the places of values that it decodes straight into them, mostly
    // element after element. The presence bits of a block of 64 elements are gathered and written
    // once the claims move to another block, so that claims in a row do not wait on one another
    // through memory. Settle the claims before the values change in any other way; they settle
    // themselves when they end. Shared claims are made in the same values at once, from several
    // threads: they set the bits atomically and leave the count to addClaimed().
    template <bool Shared = false> class Claims {
    public:
        explicit Claims(ElementValues &values) : values_(values) {}
        Claims(const Claims &) = delete;
        Claims &operator=(const Claims &) = delete;
        ~Claims() { settle(); }

        // The place of the element's values, to be written at once; null where the dense
        // arrays do not reach the element or the values hold no numbers (set() then places them).
        [[gnu::always_inline]] T *claim(uint32_t element)
        {
            if (!values_.dense_ || element >= values_.size_ || values_.width_ == 0) return nullptr;
            if (element >> 6 != block_) {
                settle();
                block_ = element >> 6;
            }
            bits_ |= uint64_t(1) << (element & 63);
            return values_.values_.data() + size_t(element) * values_.width_;
        }

        void settle()
        {
            if (bits_ == 0) return;
            uint64_t &word = values_.present_[block_];
            if constexpr (Shared) {
                added_ += static_cast<size_t>(
                    std::popcount(bits_ & ~std::atomic_ref<uint64_t>(word).fetch_or(bits_, std::memory_order_relaxed)));
            } else {
                values_.count_ += static_cast<size_t>(std::popcount(bits_ & ~word));
                word |= bits_;
            }
            bits_ = 0;
        }

        // the elements that held no values before these claims
        size_t added() const { return added_; }

    private:
        ElementValues &values_;
        uint32_t block_ = 0;
        uint64_t bits_ = 0;
        size_t added_ = 0;
    };

    // After shared claims have ended: counts the elements they added.
    void addClaimed(size_t added) { count_ += added; }

    void remove(uint32_t element)
    {
        if (dense_) {
            if (element >= size_ || !present(element)) return;
            present_[element >> 6] &= ~(uint64_t(1) << (element & 63));
            if (--count_ == 0) clear();
            return;
        }
        if (!index_) {
            if (count_ > 0 && element == highest_) clear();
            return;
        }
        auto found = index_->slots.find(element);
        if (found == index_->slots.end()) return;
        if (width_ > 0) index_->freeSlots.push_back(found->second);
        index_->slots.erase(found);
        if (--count_ == 0) clear();
    }

    // Removes the values of every element from `first` on.
    void removeFrom(uint32_t first)
    {
        if (dense_) {
            for (uint32_t element = first; element < size_; ++element)
                if (present(element)) remove(element);
            if (dense_ && size_ > first) grow(first);
            return;
        }
        if (!index_) {
            if (count_ > 0 && highest_ >= first) clear();
            return;
        }
        for (auto slot = index_->slots.begin(); slot != index_->slots.end();)
            if (slot->first >= first) {
                if (width_ > 0) index_->freeSlots.push_back(slot->second);
                slot = index_->slots.erase(slot);
                --count_;
            } else {
                ++slot;
            }
        if (count_ == 0) clear();
    }

    void clear() { *this = ElementValues(width_); }

    // Before `expected` values are set on `elements` elements: takes the dense form at once when
    // they will be many, so that they are written straight into their place.
    void prepare(size_t expected, uint32_t elements)
    {
        if (!dense_ && elements > 0 && count_ + expected >= kDenseFrom && worthDense(count_ + expected, elements - 1))
            makeDense(elements, elements);
    }

    // The dense form by blocks of 64 elements: the presence bits of a block and its values, as
    // many as lie below size(); an edit keeps a block's old values by copying these.
    uint32_t size() const { return size_; }
    uint64_t presenceOf(uint32_t block) const { return block < present_.size() ? present_[block] : 0; }
    const T *valuesOf(uint32_t block) const { return values_.data() + size_t(block) * 64 * width_; }

    // The memory the values hold, near enough to bound it: arrays, hash nodes and buckets.
    size_t bytes() const
    {
        const size_t arrays = values_.capacity() * sizeof(T) + present_.capacity() * sizeof(uint64_t);
        if (!index_) return arrays;
        return arrays + sizeof(SparseIndex) +
               index_->slots.size() * (sizeof(std::pair<uint32_t, uint32_t>) + 2 * sizeof(void *)) +
               index_->slots.bucket_count() * sizeof(void *) + index_->freeSlots.capacity() * sizeof(uint32_t);
    }

    // Calls visit(element, values) for every element holding values, by ascending element.
    template <typename Visit> void forEach(Visit visit) const
    {
        if (dense_) {
            for (uint32_t word = 0; word < present_.size(); ++word)
                for (uint64_t bits = present_[word]; bits; bits &= bits - 1) {
                    uint32_t element = word * 64 + static_cast<uint32_t>(std::countr_zero(bits));
                    visit(element, width_ ? values_.data() + size_t(element) * width_ : kNoValues);
                }
            return;
        }
        if (!index_) {
            if (count_ > 0) visit(highest_, width_ ? values_.data() : kNoValues);
            return;
        }
        std::vector<std::pair<uint32_t, uint32_t>> sorted(index_->slots.begin(), index_->slots.end());
        std::sort(sorted.begin(), sorted.end());
        for (auto [element, slot] : sorted)
            visit(element, width_ ? values_.data() + slot : kNoValues);
    }

private:
    // what a value of width 0 (a map that only marks elements) is found as: not null
    static constexpr T kNoValues[1] = {};
    static constexpr size_t kDenseShare = 8;  // dense once one element in this many holds values
    static constexpr size_t kDenseFrom = 16;  // below this many values the hash is as cheap
    static constexpr size_t kRoomAhead = 8;   // the arrays' room, in reaches, when they move

    [[gnu::noinline]] void setElsewhere(uint32_t element, const T *value, uint32_t elements)
    {
        // the arrays reach as far as the highest element, so they are dense once an eighth of
        // that reach holds values, and grow by doubling up to the elements there are
        if (dense_ && element >= size_ && !worthDense(count_ + 1, element)) makeSparse();
        if (!dense_ && count_ + 1 >= kDenseFrom && worthDense(count_ + 1, std::max(highest_, element)))
            makeDense(std::max(highest_, element) + 1, elements);
        if (dense_) {
            if (element >= size_)
                grow(std::max(element + 1, std::min(std::max(size_ * 2, uint32_t(kDenseFrom)), elements)), elements);
            return store(element, value);
        }
        setSparse(element, value);
    }

    // The sparse form's place of an element: the single value while it is the only one, a slot
    // of the hash's once there are more.
    void setSparse(uint32_t element, const T *value)
    {
        if (!index_) {
            if (count_ == 0) {
                values_.resize(width_);
                count_ = 1;
                highest_ = element;
            }
            if (element == highest_) return copy(values_.data(), value);
            index_ = std::make_unique<SparseIndex>();
            index_->slots.emplace(highest_, 0);
        }
        auto [slot, added] = index_->slots.try_emplace(element, 0);
        if (added) {
            slot->second = takeSlot();
            ++count_;
            highest_ = std::max(highest_, element);
        }
        copy(values_.data() + slot->second, value);
    }

    // the dense form's place of an element below size_
    [[gnu::always_inline]] void store(uint32_t element, const T *value)
    {
        uint64_t &word = present_[element >> 6];
        uint64_t bit = uint64_t(1) << (element & 63);
        count_ += (word & bit) == 0;
        word |= bit;
        copy(values_.data() + size_t(element) * width_, value);
    }

    bool present(uint32_t element) const { return present_[element >> 6] >> (element & 63) & 1; }

    // a few values at most: a loop the compiler keeps inline, where a call to memcpy would not be
    void copy(T *to, const T *from) const
    {
        for (uint32_t i = 0; i < width_; ++i)
            to[i] = from[i];
    }

    uint32_t takeSlot()
    {
        if (!index_->freeSlots.empty()) {
            uint32_t slot = index_->freeSlots.back();
            index_->freeSlots.pop_back();
            return slot;
        }
        uint32_t slot = static_cast<uint32_t>(values_.size());
        values_.resize(values_.size() + width_);
        return slot;
    }

    // Sets the reach to `size`. When the arrays must move, they take room ahead for up to
    // kRoomAhead times the reach, though not past `elements`, how many there are: room not yet
    // written costs only address space, and values written from the first element to the last
    // are moved a few times instead of at every doubling of the reach.
    void grow(uint32_t size, uint32_t elements = 0)
    {
        const size_t room = std::max<size_t>(size, std::min<size_t>(elements, size_t(size) * kRoomAhead));
        if (size_t(size) * width_ > values_.capacity()) reserveLarge(values_, room * width_);
        values_.resize(size_t(size) * width_);
        if ((size_t(size) + 63) / 64 > present_.capacity()) reserveLarge(present_, (room + 63) / 64);
        present_.resize((size_t(size) + 63) / 64, 0);
        size_ = size;
    }

    static bool worthDense(size_t count, uint32_t highest) { return count * kDenseShare >= size_t(highest) + 1; }

    void makeSparse()
    {
        ElementValues sparse(width_);
        forEach([&](uint32_t element, const T *value) { sparse.setSparse(element, value); });
        *this = std::move(sparse);
    }

    void makeDense(uint32_t size, uint32_t elements)
    {
        std::unordered_map<uint32_t, uint32_t> slots;
        if (index_)
            slots = std::move(index_->slots);
        else if (count_ > 0)
            slots.emplace(highest_, 0);
        for (auto [element, slot] : slots)
            size = std::max(size, element + 1);
        std::vector<T, UninitializedAllocator<T>> packed = std::move(values_);
        values_ = {};
        index_.reset();
        dense_ = true;
        grow(size, elements);
        for (auto [element, slot] : slots) {
            present_[element >> 6] |= uint64_t(1) << (element & 63);
            copy(values_.data() + size_t(element) * width_, packed.data() + slot);
        }
    }

    // sparse, past a single value: the slot of each element's values in values_, and the slots
    // given up by removed values
    struct SparseIndex {
        std::unordered_map<uint32_t, uint32_t> slots;
        std::vector<uint32_t> freeSlots;
    };

    uint32_t width_;
    uint32_t size_ = 0;     // the dense reach
    uint32_t highest_ = 0;  // the highest element ever set here: the single value's, while it is alone
    bool dense_ = false;
    size_t count_ = 0;
    // dense: width values and a presence bit per element below size_; the values of an element
    // without its bit are never read, so they are left unset. Sparse: the values by slot, or the
    // single value with no index.
    std::vector<T, UninitializedAllocator<T>> values_;
    std::vector<uint64_t> present_;
    std::unique_ptr<SparseIndex> index_;
};

}  // namespace modeller
