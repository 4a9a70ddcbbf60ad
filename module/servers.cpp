#include "servers.h"

#include "commands.h"

namespace tessivane {

namespace {

// The enable condition (0x50000) and the command group (0x20000) a command's row names.
const ServerTagInfo enabledWithPolygons[] = {
    {"pol", SRVTAG_ENABLE},
    {"Quorvex", SRVTAG_CMDGROUP},
    {nullptr, 0},
};

const ServerTagInfo enabledWithSelectedPolygons[] = {
    {"spol", SRVTAG_ENABLE},
    {"Quorvex", SRVTAG_CMDGROUP},
    {nullptr, 0},
};

const ServerTagInfo alwaysEnabled[] = {
    {"Quorvex", SRVTAG_CMDGROUP},
    {nullptr, 0},
};

}  // namespace

// A server record for every row of commands.h, in its order.
// clang-format off
const ServerRecord serverTable[] = {
#define TESSIVANE_SERVER_RECORD(serverClass, name, activate, tags) {serverClass, name, activate, tags},
    TESSIVANE_COMMANDS(TESSIVANE_SERVER_RECORD)
#undef TESSIVANE_SERVER_RECORD
    {nullptr, nullptr, nullptr, nullptr},
};
// clang-format on

}  // namespace tessivane
