// Four-letter codes of the tags, polygon types and vertex map types the commands use.
#pragma once

#include "host/types.h"

namespace tessivane {

constexpr LWID COLR = lwid("COLR");
constexpr LWID SURF = lwid("SURF");
constexpr LWID PART = lwid("PART");
constexpr LWID BNUP = lwid("BNUP");
constexpr LWID BNWT = lwid("BNWT");
constexpr LWID BONE = lwid("BONE");
constexpr LWID FACE = lwid("FACE");
constexpr LWID PTCH = lwid("PTCH");
constexpr LWID SUBD = lwid("SUBD");
constexpr LWID WGHT = lwid("WGHT");
constexpr LWID NORM = lwid("NORM");
constexpr LWID APSL = lwid("APSL");
constexpr LWID RGB_ = lwid("RGB ");
constexpr LWID RGBA = lwid("RGBA");

static_assert(COLR == 0x434F4C52u, "codes are packed big-endian");

}  // namespace tessivane
