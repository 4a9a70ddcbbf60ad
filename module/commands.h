// The activation functions of the module's commands, one per server record.
#pragma once

#include "host/module.h"

namespace tessivane {

int activateClearSketchCol(int version, GlobalFunc global, void *local, void *serverData);
int activateCopyPTag(int version, GlobalFunc global, void *local, void *serverData);
int activateSelBoneWGHT(int version, GlobalFunc global, void *local, void *serverData);
int activateSetPTagBoneUp(int version, GlobalFunc global, void *local, void *serverData);
int activateCopyVertCol(int version, GlobalFunc global, void *local, void *serverData);
int activateCpyVCRGBMap(int version, GlobalFunc global, void *local, void *serverData);
int activateCpyVCRGBAMap(int version, GlobalFunc global, void *local, void *serverData);
int activateClearApsl(int version, GlobalFunc global, void *local, void *serverData);
int activateClearNorm(int version, GlobalFunc global, void *local, void *serverData);
int activateSetNorm(int version, GlobalFunc global, void *local, void *serverData);
int activateFixMirrorEdgeWgt(int version, GlobalFunc global, void *local, void *serverData);

}  // namespace tessivane
