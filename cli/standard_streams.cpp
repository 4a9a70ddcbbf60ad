#include "standard_streams.h"

#include <fcntl.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <cerrno>

namespace cli {

void fillClosedStandardStreams()
{
#ifndef _WIN32
    // the lowest free number is the one open takes, so each closed one is filled in turn
    for (int stream = 0; stream <= 2; ++stream) {
        if (fcntl(stream, F_GETFD) >= 0 || errno != EBADF) continue;
        int null = open("/dev/null", stream == 0 ? O_RDONLY : O_WRONLY);
        if (null >= 0 && null != stream) {
            dup2(null, stream);
            close(null);
        }
    }
#endif
}

}  // namespace cli
