// An open mesh edit as the module holds it: the edit, the table of calls the module makes on it
// (whose state points here) and the host whose report and test switches those calls serve.
#pragma once

#include <cstdint>

#include "host/meshedit.h"
#include "modeller/edit/mesh_edit.h"

namespace modeller {

class Host;

struct HostedEdit {
    HostedEdit(Host &owner, uint32_t object, int selectMode);
    HostedEdit(const HostedEdit &) = delete;
    HostedEdit &operator=(const HostedEdit &) = delete;

    Host &host;
    MeshEdit edit;
    MeshEditOp op;
};

}  // namespace modeller
