// The standard streams as the program needs them before it opens anything.
#pragma once

namespace cli {

// Opens each of descriptors 0, 1 and 2 that the program was started without on the null device, so
// that no file the program opens later takes its number: a temporary output file that became
// standard error would take the program's messages among its bytes.
void fillClosedStandardStreams();

}  // namespace cli
