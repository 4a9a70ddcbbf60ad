// The module's commands, one row each, in the order the host lists them: the server class, the
// name the host (and `tessivane run`) knows the command by, its activation function, defined in
// the command's own file under commands/, and the tags that say when the host enables it
// (servers.cpp: enabledWithPolygons, enabledWithSelectedPolygons or alwaysEnabled). A new command
// is its own file and a row here; the program's help of it is a row of engine/command_table.cpp.
#pragma once

#include "host/module.h"

#define TESSIVANE_COMMANDS(COMMAND)                                                                                    \
    COMMAND(LWMESHDATAEDIT_CLASS, "Clear_APSL", activateClearApsl, enabledWithPolygons)                                \
    COMMAND(LWMESHDATAEDIT_CLASS, "Clear_NORM", activateClearNorm, enabledWithPolygons)                                \
    COMMAND(LWMESHDATAEDIT_CLASS, "Clear_SketchCol", activateClearSketchCol, enabledWithPolygons)                      \
    COMMAND(LWMODCOMMAND_CLASS, "Copy_PTag", activateCopyPTag, enabledWithSelectedPolygons)                            \
    COMMAND(LWMODCOMMAND_CLASS, "Sel_BoneWGHT", activateSelBoneWGHT, enabledWithSelectedPolygons)                      \
    COMMAND(LWMODCOMMAND_CLASS, "Set_NORM", activateSetNorm, enabledWithPolygons)                                      \
    COMMAND(LWMODCOMMAND_CLASS, "Copy_VertCol", activateCopyVertCol, alwaysEnabled)                                    \
    COMMAND(LWMODCOMMAND_CLASS, "CpyVC_RGBMap", activateCpyVCRGBMap, alwaysEnabled)                                    \
    COMMAND(LWMODCOMMAND_CLASS, "CpyVC_RGBAMap", activateCpyVCRGBAMap, alwaysEnabled)                                  \
    COMMAND(LWMODCOMMAND_CLASS, "FixMirrorEdgeWgt", activateFixMirrorEdgeWgt, enabledWithSelectedPolygons)             \
    COMMAND(LWMODCOMMAND_CLASS, "Set_PTagBoneUp", activateSetPTagBoneUp, alwaysEnabled)

namespace tessivane {

// The activation function of every row, which the host calls when the user runs the command.
#define TESSIVANE_ACTIVATION(serverClass, name, activate, tags)                                                        \
    int activate(int version, GlobalFunc global, void *local, void *serverData);
TESSIVANE_COMMANDS(TESSIVANE_ACTIVATION)
#undef TESSIVANE_ACTIVATION

}  // namespace tessivane
