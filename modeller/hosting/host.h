// The headless modeller: a scene and the host side of everything a module calls. It answers the
// global services by name, opens mesh edits over the foreground layers of the current object,
// shows panels (answered by a responder) and records every call in a journal.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "host/meshedit.h"
#include "host/panel.h"
#include "host/services.h"
#include "host/xpanel.h"
#include "modeller/edit/edit_change.h"
#include "modeller/scene/scene.h"

namespace modeller {

class ModuleLibrary;
class MeshEdit;
struct HostedEdit;
struct MeshInfoRecord;
struct FormPanel;
struct ClassicPanel;

enum class MessageKind { Info, Error, Warning };

struct Message {
    MessageKind kind;
    std::string line1;
    std::optional<std::string> line2;
    bool operator==(const Message &) const = default;
};

const char *messageKindName(MessageKind kind);

// One host call made by the module: its name and its arguments as text.
struct JournalEntry {
    std::string call;
    std::string detail;
};

// An answer to a panel, as a user would give it.
struct PanelAnswer {
    enum class Kind {
        Text,       // accept with this text in the field (or the list entry of that name)
        Index,      // accept with entry `number` of the list
        Untouched,  // accept without touching anything
        Cleared,    // accept with the field emptied
        NoValue,    // accept, but the panel hands back no value
        Cancel,
        Key,  // press key `number`; the panel stays open unless the key closes it
    };
    Kind kind = Kind::Cancel;
    std::string text;
    int number = 0;

    static PanelAnswer withText(std::string text) { return {Kind::Text, std::move(text), 0}; }
    static PanelAnswer withIndex(int index) { return {Kind::Index, {}, index}; }
    static PanelAnswer untouched() { return {Kind::Untouched, {}, 0}; }
    static PanelAnswer cleared() { return {Kind::Cleared, {}, 0}; }
    static PanelAnswer noValue() { return {Kind::NoValue, {}, 0}; }
    static PanelAnswer cancel() { return {Kind::Cancel, {}, 0}; }
    static PanelAnswer key(int code) { return {Kind::Key, {}, code}; }
};

std::string describeAnswer(const PanelAnswer &answer);

// What a panel was shown and how it ended.
struct PanelRecord {
    enum class Service { Form, Classic };
    Service service = Service::Form;
    std::string title;
    std::vector<std::string> labels;
    std::vector<std::string> controlClasses;
    std::vector<std::string> entries;  // the field's presets, or the popup's items, in order
    std::string initialText;           // form panels: the text the field started with
    int initialIndex = -1;             // classic panels: the popup's first value
    int popupWidth = 0;
    std::vector<int> tagsSet;  // classic panels: the panel tags set, in order
    std::optional<int> x, y, height;
    std::vector<PanelAnswer> answers;  // the answers it took, in order
    bool accepted = false;
    bool unanswered = false;  // no answer was at hand: the panel was cancelled
    bool closedByKey = false;
    std::optional<std::string> resultText;  // form panels: what formGet handed back
    int resultIndex = -1;                   // classic panels: the popup's value when closed
};

// What a test makes the host do that a well-behaved modeller would not: lack services, refuse
// calls, report counts and names that disagree with its scene.
struct HostFaults {
    std::set<std::string, std::less<>> withheld;        // services the host pretends to lack
    std::function<bool(std::string_view what)> refuse;  // asked at "editBegin", "layerMesh", "addControl"
    bool meshInfoHasDestroy = true;
    int selectedCountSkew = 0;  // added to counts of selected elements: a host whose counts and scans disagree
    int pointCountSkew = 0;     // added to the count of all points, likewise
    std::optional<const char *> reportedObjectName;  // what the state query's object() reports instead
    std::optional<const char *> reportedLayerList;   // what its layerList() reports instead
};

class Host {
public:
    explicit Host(HandleOrder order = HandleOrder::Storage);
    ~Host();
    Host(const Host &) = delete;
    Host &operator=(const Host &) = delete;

    Scene scene;

    // host state
    uint32_t currentObject = 0;
    int selectionMode = LWM_MODE_POLYGON;
    static constexpr uint32_t kDefaultBuild = 3100;
    uintptr_t productInfo = uintptr_t(kDefaultBuild) << 4;
    HeadlessDesktop desktop{1920, 1080};
    std::string currentWeightMap;  // set by the host command "SELECTVMAP"

    // switches for tests
    HostFaults faults;

    // panels: answers queued here are used first, then the responder is asked
    std::deque<PanelAnswer> answers;
    std::function<std::optional<PanelAnswer>(const PanelRecord &)> responder;

    // what the module did; the journal of host calls can be switched off for large meshes
    bool journaling = true;
    std::vector<JournalEntry> journal;
    std::vector<Message> messages;
    std::vector<PanelRecord> panels;
    std::vector<EditChange> changes;   // added to whenever an edit is closed keeping its changes
    bool listChangedElements = false;  // changes also list every element, with its values before and after
    bool ranOutOfMemory = false;       // a service the module called could not allocate (allocation_guard.h)

    void setBuild(uint32_t build) { productInfo = uintptr_t(build) << 4; }
    void clearRecords();  // the journal, messages, panels and changes, for the next command

    // Runs one command of a loaded module and returns its result code. An edit the command left
    // open is discarded. Throws std::bad_alloc, once the command has returned, when a service it
    // called ran out of memory: what it did then cannot be trusted.
    int run(const ModuleLibrary &module, std::string_view command, std::string_view argument = {});

    // journal queries
    static constexpr size_t npos = SIZE_MAX;
    size_t find(std::string_view call, size_t from = 0) const;
    size_t count(std::string_view call) const;
    std::vector<std::string> calls() const;

    // the host side, reached by the module through the service tables
    // inline, as the module's per-corner calls ask for it several times each
    static Host *current() { return current_; }
    void record(std::string call, std::string detail = {});
    void *global(const char *name);
    MeshEditOp *beginEdit(int selectMode);
    std::optional<PanelAnswer> nextAnswer(const PanelRecord &panel);

    // the open edit, if any; valid until the next edit begins or the command ends
    MeshEdit *edit();

    // tables the host hands out
    LWModCommand modCommand{};
    LWPanelFuncs panelFuncs{};

    // storage that must outlive a call
    std::string layerListText;
    std::vector<std::unique_ptr<MeshInfoRecord>> meshInfos;
    std::vector<std::unique_ptr<FormPanel>> formPanels;
    std::vector<std::unique_ptr<ClassicPanel>> classicPanels;

private:
    static inline Host *current_ = nullptr;  // the host that runs the module's calls
    void endCommand();
    std::unique_ptr<HostedEdit> edit_;
};

// Formatting used in the journal.
std::string quoted(const char *text);

}  // namespace modeller
