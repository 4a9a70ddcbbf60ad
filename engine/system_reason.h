// The system's reason for a failed write, as the program's messages end with it.
#pragma once

#include <cstring>
#include <string>

namespace engine {

// ": REASON" for an errno value, nothing for 0 (a stream that failed without telling why).
inline std::string systemReason(int code)
{
    return code ? std::string(": ") + std::strerror(code) : std::string();
}

}  // namespace engine
