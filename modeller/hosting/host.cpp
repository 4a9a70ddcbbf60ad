/*
 * Runs module commands against an in-memory scene and answers what they call back. run() makes
 * this host the current one, then activates the command with globalTrampoline as its way to ask
 * for services, and global() hands out the matching table. The table functions get no host
 * argument, so they find it again through Host::current(). Calls are journaled through record(),
 * and endCommand() drops the edit, mesh infos and panels, so what a command was given of these
 * lasts no longer than the command.
 */
#include "modeller/hosting/host.h"

#include <algorithm>

#include "modeller/hosting/allocation_guard.h"
#include "modeller/hosting/hosted_edit.h"
#include "modeller/hosting/service_tables.h"
#include "modeller/hosting/session_state.h"
#include "modeller/loader/module_loader.h"

namespace modeller {

const char *messageKindName(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Info: return "info";
    case MessageKind::Error: return "error";
    case MessageKind::Warning: return "warning";
    }
    return "?";
}

std::string quoted(const char *text)
{
    return text ? "\"" + std::string(text) + "\"" : "null";
}

std::string describeAnswer(const PanelAnswer &answer)
{
    switch (answer.kind) {
    case PanelAnswer::Kind::Text: return "text \"" + answer.text + "\"";
    case PanelAnswer::Kind::Index: return "entry #" + std::to_string(answer.number);
    case PanelAnswer::Kind::Untouched: return "accepted as shown";
    case PanelAnswer::Kind::Cleared: return "accepted with the field cleared";
    case PanelAnswer::Kind::NoValue: return "accepted with no value";
    case PanelAnswer::Kind::Cancel: return "cancelled";
    case PanelAnswer::Kind::Key: return "key " + std::to_string(answer.number);
    }
    return "?";
}

Host::Host(HandleOrder order) : scene(order)
{
    // The newest host takes over as the current one; run() claims the place again for each
    // command.
    current_ = this;
    initModCommand(modCommand);
    initPanelFuncs(panelFuncs);
}

Host::~Host()
{
    // With hosts A and B built in that order, destroying A must leave B current, hence the test.
    if (current_ == this) current_ = nullptr;
}

void Host::clearRecords()
{
    // Live panels refer to their records by index into panels, so clear between commands, when
    // endCommand() has dropped them.
    journal.clear();
    messages.clear();
    panels.clear();
    changes.clear();
}

void Host::record(std::string call, std::string detail)
{
    if (!journaling) return;
    journal.push_back({std::move(call), std::move(detail)});
}

size_t Host::find(std::string_view call, size_t from) const
{
    // Passing the last result plus one as from steps to the next match; a start past the end gives
    // npos.
    for (size_t i = from; i < journal.size(); ++i)
        if (journal[i].call == call) return i;
    return npos;
}

size_t Host::count(std::string_view call) const
{
    return static_cast<size_t>(
        std::count_if(journal.begin(), journal.end(), [&](const JournalEntry &entry) { return entry.call == call; }));
}

std::vector<std::string> Host::calls() const
{
    std::vector<std::string> names;
    for (const JournalEntry &entry : journal)
        names.push_back(entry.call);
    return names;
}

void *Host::global(const char *name)
{
    std::string service = name ? name : "";
    record("global", quoted(name));
    // Checked after journaling, so a withheld request still shows in the journal.
    if (faults.withheld.count(service)) return nullptr;
    // A number carried in a pointer, not an address: build 3100 is handed out as 3100 << 4 =
    // 49600.
    if (service == LWPRODUCTINFO_GLOBAL) return reinterpret_cast<void *>(productInfo);
    if (service == LWMESSAGEFUNCS_GLOBAL) return const_cast<LWMessageFuncs *>(messageFuncsTable());
    if (service == LWOBJECTFUNCS_GLOBAL) return const_cast<LWObjectFuncs *>(objectFuncsTable());
    if (service == LWSTATEQUERYFUNCS_GLOBAL) return const_cast<LWStateQueryFuncs *>(stateQueryTable());
    if (service == LWXPANELFUNCS_GLOBAL) return const_cast<LWXPanelFuncs *>(xpanelFuncsTable());
    if (service == LWPANELFUNCS_GLOBAL) return &panelFuncs;
    if (service == HEADLESS_DESKTOP_GLOBAL) return &desktop;
    return nullptr;
}

MeshEditOp *Host::beginEdit(int selectMode)
{
    // one edit at a time, and only over an object that exists
    if (edit_ && edit_->edit.isOpen()) return nullptr;
    // With two objects, indexes 0 and 1 pass and 2 is refused.
    if (currentObject >= scene.objectCount()) return nullptr;
    if (faults.refuse && faults.refuse("editBegin")) return nullptr;
    // Replaces the previous, finished edit, so its table and the pointer edit() gave for it die
    // here. The host owns the new one.
    edit_ = std::make_unique<HostedEdit>(*this, currentObject, selectMode);
    return &edit_->op;
}

MeshEdit *Host::edit()
{
    return edit_ ? &edit_->edit : nullptr;
}

std::optional<PanelAnswer> Host::nextAnswer(const PanelRecord &panel)
{
    if (!answers.empty()) {
        PanelAnswer answer = answers.front();
        answers.pop_front();
        return answer;
    }
    if (responder) return responder(panel);
    return std::nullopt;
}

namespace {

void *globalTrampoline(const char *name, int)
{
    Host *host = Host::current();
    return host ? host->global(name) : nullptr;
}

}  // namespace

int Host::run(const ModuleLibrary &module, std::string_view command, std::string_view argument)
{
    const ServerInfo *server = module.server(command);
    // An unknown command returns before the journal or the current host changes.
    if (!server) return -1;
    current_ = this;
    // A string_view need not end in a zero, so the module gets this copy, which lives until
    // activate returns.
    std::string argumentText(argument);
    record("activate", server->name + (argumentText.empty() ? "" : " " + quoted(argumentText.c_str())));
    void *local;
    // Mesh edit commands receive the function that begins an edit; other classes receive the
    // modCommand table with the argument in it.
    if (server->className == LWMESHDATAEDIT_CLASS) {
        local = reinterpret_cast<void *>(guarded<beginMeshEdit>);
    } else {
        modCommand.argument = argumentText.c_str();
        local = &modCommand;
    }
    ranOutOfMemory = false;
    int result = server->activate(0, guarded<globalTrampoline>, local, nullptr);
    // The pointer led into argumentText, which dies with this call.
    modCommand.argument = "";
    // Cleanup comes before the throw, so the host can run another command after an allocation
    // failure.
    endCommand();
    if (ranOutOfMemory) throw std::bad_alloc();
    return result;
}

// What a command left behind: an open edit is discarded, as the modeller does when a command
// returns without closing it; meshes without a destroy function are the host's to free.
void Host::endCommand()
{
    if (edit_ && edit_->edit.isOpen()) {
        record("host: edit left open, discarded");
        edit_->edit.finish(EDERR_USERABORT, listChangedElements, changes);
    }
    edit_.reset();
    meshInfos.clear();
    formPanels.clear();
    classicPanels.clear();
}

}  // namespace modeller
