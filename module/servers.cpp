#include "servers.h"

#include "commands.h"

namespace tessivane {

namespace {

// The enable condition (0x50000) and the command group (0x20000) of each command.
const ServerTagInfo polygonsTags[] = {
    {"pol", SRVTAG_ENABLE},
    {"Quorvex", SRVTAG_CMDGROUP},
    {nullptr, 0},
};

const ServerTagInfo selectedPolygonsTags[] = {
    {"spol", SRVTAG_ENABLE},
    {"Quorvex", SRVTAG_CMDGROUP},
    {nullptr, 0},
};

const ServerTagInfo groupOnlyTags[] = {
    {"Quorvex", SRVTAG_CMDGROUP},
    {nullptr, 0},
};

}  // namespace

// The host lists the commands in this order.
const ServerRecord serverTable[] = {
    {LWMESHDATAEDIT_CLASS, "Clear_APSL", activateClearApsl, polygonsTags},
    {LWMESHDATAEDIT_CLASS, "Clear_NORM", activateClearNorm, polygonsTags},
    {LWMESHDATAEDIT_CLASS, "Clear_SketchCol", activateClearSketchCol, polygonsTags},
    {LWMODCOMMAND_CLASS, "Copy_PTag", activateCopyPTag, selectedPolygonsTags},
    {LWMODCOMMAND_CLASS, "Sel_BoneWGHT", activateSelBoneWGHT, selectedPolygonsTags},
    {LWMODCOMMAND_CLASS, "Set_NORM", activateSetNorm, polygonsTags},
    {LWMODCOMMAND_CLASS, "Copy_VertCol", activateCopyVertCol, groupOnlyTags},
    {LWMODCOMMAND_CLASS, "CpyVC_RGBMap", activateCpyVCRGBMap, groupOnlyTags},
    {LWMODCOMMAND_CLASS, "CpyVC_RGBAMap", activateCpyVCRGBAMap, groupOnlyTags},
    {LWMODCOMMAND_CLASS, "FixMirrorEdgeWgt", activateFixMirrorEdgeWgt, selectedPolygonsTags},
    {LWMODCOMMAND_CLASS, "Set_PTagBoneUp", activateSetPTagBoneUp, groupOnlyTags},
    {nullptr, nullptr, nullptr, nullptr},
};

}  // namespace tessivane
