/*
 * Puts one table of builds through each gate function. Apart from 0 and 4095, the rows stand in
 * pairs on both sides of a build where an answer changes, so a bound that is off by one fails.
 * Some gates take the build itself, others the "Product Info" value that holds it in bits 4 to 15.
 */
#include <gtest/gtest.h>

#include "module/build_gates.h"

namespace {

using namespace tessivane;

struct GateCase {
    uint32_t build;
    bool clearingFast;   // Clear_SketchCol, Clear_NORM, Clear_APSL
    bool copyFast;       // Copy_PTag, FixMirrorEdgeWgt, Set_PTagBoneUp, Copy_VertCol
    bool convertsName;   // Set_NORM's object name
};

const GateCase gateCases[] = {
    {0, false, false, false},      {997, false, false, false},   {998, true, true, false},
    {1555, true, true, false},     {1556, true, true, true},     {2518, true, true, true},
    {2519, false, true, true},     {2726, false, true, true},    {2727, false, true, false},
    {4095, false, true, false},
};

TEST(BuildGates, DecideByBuild)
{
    for (const GateCase &gate : gateCases) {
        SCOPED_TRACE(gate.build);
        // Build 998 is 0x3E6 and is passed as 0x3E60.
        uintptr_t productInfo = uintptr_t(gate.build) << 4;
        EXPECT_EQ(hostBuildOf(productInfo), gate.build);
        EXPECT_EQ(clearingUsesFastScan(gate.build), gate.clearingFast);
        EXPECT_EQ(tagCopyUsesFastScan(productInfo), gate.copyFast);
        EXPECT_EQ(usesFastScan(gate.build), gate.copyFast);
        EXPECT_EQ(objectNameNeedsConversion(gate.build), gate.convertsName);
    }
}

// Bits 0 to 3 and above bit 15 of "Product Info" are not part of the build.
TEST(BuildGates, OtherBitsOfProductInfoPlayNoPart)
{
    const uintptr_t noise[] = {0x0, 0xF, 0x10000, 0xFFF0000F, uintptr_t(0xABCD) << 16 | 0x5};
    for (const GateCase &gate : gateCases)
        for (uintptr_t bits : noise) {
            // The noise cannot alter the build: 4095 shifted is 0xFFF0, and every noise value is
            // zero in those bits.
            uintptr_t productInfo = uintptr_t(gate.build) << 4 | bits;
            SCOPED_TRACE(productInfo);
            EXPECT_EQ(hostBuildOf(productInfo), gate.build);
            EXPECT_EQ(tagCopyUsesFastScan(productInfo), gate.copyFast);
        }
}

}  // namespace
