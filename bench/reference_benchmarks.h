// The benchmarks that work on the reference files. main registers them with the files of its run,
// so that each file is made once however many benchmarks read it.
#pragma once

#include "reference_files.h"

namespace bench {

// 1000 x 1000 quads: the grid the comparisons with other libraries run on.
constexpr int kReferenceSide = 1000;

void registerAssimpRead(ReferenceFiles &files);
void registerOpenMeshNormals(ReferenceFiles &files);
void registerFileCopy(ReferenceFiles &files);
void registerPerQuad(ReferenceFiles &files);

}  // namespace bench
