// The server table the descriptor hands to the host.
#pragma once

#include "host/module.h"

namespace tessivane {

extern const ServerRecord serverTable[];

}  // namespace tessivane
