/*
 * Turns the untyped pointers that the host's global function returns into typed service tables;
 * for the build number the returned pointer value itself goes to hostBuildOf as an integer and is
 * not read through.
 */
#include "service_fetch.h"

#include "build_gates.h"

namespace tessivane {

const LWMessageFuncs *fetchMessageFuncs(GlobalFunc global)
{
    return static_cast<const LWMessageFuncs *>(global(LWMESSAGEFUNCS_GLOBAL, 0));
}

const LWObjectFuncs *fetchObjectFuncs(GlobalFunc global)
{
    return static_cast<const LWObjectFuncs *>(global(LWOBJECTFUNCS_GLOBAL, 0));
}

const LWStateQueryFuncs *fetchStateQuery(GlobalFunc global)
{
    return static_cast<const LWStateQueryFuncs *>(global(LWSTATEQUERYFUNCS_GLOBAL, 0));
}

uint32_t fetchHostBuild(GlobalFunc global)
{
    return hostBuildOf(reinterpret_cast<uintptr_t>(global(LWPRODUCTINFO_GLOBAL, 0)));
}

}  // namespace tessivane
