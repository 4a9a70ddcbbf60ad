// How the commands fetch the host's global services they share. Each asks the host once, with use
// mode 0; null means the host lacks the service.
#pragma once

#include <cstdint>

#include "host/services.h"
#include "host/types.h"

namespace tessivane {

const LWMessageFuncs *fetchMessageFuncs(GlobalFunc global);
const LWObjectFuncs *fetchObjectFuncs(GlobalFunc global);
const LWStateQueryFuncs *fetchStateQuery(GlobalFunc global);
// The build field of "Product Info"; a host without it reads as build 0.
uint32_t fetchHostBuild(GlobalFunc global);

}  // namespace tessivane
