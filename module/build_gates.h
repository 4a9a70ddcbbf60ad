// Which host operations a command uses, decided by the host build. Each gate is computed the way
// older hosts were probed, unsigned wrap-around included, so that every build lands on the same
// side as before.
#pragma once

#include <cstdint>

namespace tessivane {

// "Product Info" is a number whose bits 4 to 15 are the build.
constexpr uint32_t hostBuildOf(uintptr_t productInfo)
{
    return static_cast<uint32_t>(productInfo >> 4) & 0xFFFu;
}

// Clear_SketchCol, Clear_NORM, Clear_APSL: fast scans only on builds 998 to 2518.
constexpr bool clearingUsesFastScan(uint32_t build)
{
    return build - 998u <= 1520u;
}

// Copy_PTag, FixMirrorEdgeWgt: fast scans from build 998 on, tested on the value itself.
constexpr bool tagCopyUsesFastScan(uintptr_t productInfo)
{
    return (productInfo & 0xFFF0u) > 0x3E50u;
}

// Set_PTagBoneUp, Copy_VertCol: fast scans from build 998 on.
constexpr bool usesFastScan(uint32_t build)
{
    return build > 997u;
}

// Set_NORM: builds 1556 to 2726 hand out object names in UTF-8 but file names in the ANSI code
// page.
constexpr bool objectNameNeedsConversion(uint32_t build)
{
    return build - 1556u <= 1170u;
}

}  // namespace tessivane
