// The tables of functions the headless modeller hands to a module. Each function finds the host
// through Host::current(), records the call in its journal and does the work.
#pragma once

#include "host/meshedit.h"
#include "host/panel.h"
#include "host/services.h"
#include "host/xpanel.h"

namespace modeller {

const LWMessageFuncs *messageFuncsTable();
const LWObjectFuncs *objectFuncsTable();
const LWStateQueryFuncs *stateQueryTable();
const LWXPanelFuncs *xpanelFuncsTable();
// The panel services table is the host's own copy, since a module writes its user data into it.
void initPanelFuncs(LWPanelFuncs &table);
void initModCommand(LWModCommand &command);
MeshEditOp *beginMeshEdit(int pntBuf, int polBuf, int selectMode);

}  // namespace modeller
