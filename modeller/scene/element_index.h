// The indices by which the scene stores its elements. Each kind of element has a type of its own,
// so that a point passed where a polygon or a corner is asked for does not compile; each is the
// bare number underneath, made with X{n} and read back with indexValue().
#pragma once

#include <concepts>
#include <cstdint>

namespace modeller {

enum class PointIndex : uint32_t {};
enum class PolygonIndex : uint32_t {};
// A corner of the scene: the polygon's first corner plus the corner's place in the polygon.
enum class CornerIndex : uint32_t {};

// no such element
constexpr PointIndex kNoPoint{UINT32_MAX};
constexpr PolygonIndex kNoPolygon{UINT32_MAX};
constexpr CornerIndex kNoCorner{UINT32_MAX};
// no value, for the numbers that are not element indices (tag values, offsets)
constexpr uint32_t kNone = UINT32_MAX;

template <typename Index>
concept ElementIndex =
    std::same_as<Index, PointIndex> || std::same_as<Index, PolygonIndex> || std::same_as<Index, CornerIndex>;

template <ElementIndex Index> constexpr uint32_t indexValue(Index index)
{
    return static_cast<uint32_t>(index);
}

// the next element, for walks over the elements in order
template <ElementIndex Index> constexpr Index &operator++(Index &index)
{
    return index = Index{indexValue(index) + 1};
}

// the element so many places on: a corner from its polygon's first corner, a file's element from
// the first element its chunk added
template <ElementIndex Index> constexpr Index operator+(Index first, uint32_t place)
{
    return Index{indexValue(first) + place};
}

}  // namespace modeller
