// The two panel services. A panel records what it was given in the host's panel records and,
// when shown, takes its answer from the host (queued answers first, then the responder), the way
// a user would close it.
#include <memory>
#include <string>

#include "modeller/hosting/allocation_guard.h"
#include "modeller/hosting/host.h"
#include "modeller/hosting/service_tables.h"
#include "modeller/hosting/session_state.h"

namespace modeller {

namespace {

// Bounds on what a module's tables may hold, so that an unterminated table cannot run away.
constexpr int kMaxTableEntries = 4096;

Host &host()
{
    // Needs a current host, which run() sets before it activates a command.
    return *Host::current();
}

std::string textOrEmpty(const char *text)
{
    // Building a std::string from a null pointer is undefined, so null texts from a module become
    // empty here.
    return text ? text : "";
}

}  // namespace

namespace {

// --- "LWXPanel": form panels ---

FormPanel *formPanel(LWXPanelID panel)
{
    auto *form = reinterpret_cast<FormPanel *>(panel);
    // A destroyed panel is treated like a null one. Its storage stays until the command ends,
    // which is what lets a stale id still be tested.
    return form && !form->destroyed ? form : nullptr;
}

LWXPanelID formCreate(int type, const LWXPanelControl *controls)
{
    Host &h = host();
    h.record("xpanel.create", std::to_string(type));
    PanelRecord record;
    record.service = PanelRecord::Service::Form;
    // The table ends at a control with cid 0, and a null table means no controls. Labels and
    // classes are pushed together, so the same index in both lists belongs to one control.
    for (int i = 0; controls && i < kMaxTableEntries && controls[i].cid != 0; ++i) {
        record.labels.push_back(textOrEmpty(controls[i].label));
        record.controlClasses.push_back(textOrEmpty(controls[i].ctrlclass));
    }
    h.panels.push_back(std::move(record));
    h.formPanels.push_back(std::make_unique<FormPanel>());
    // The panel keeps an index, not a pointer, because the panel records may move as the vector
    // grows. With two records already there, the new one gets index 2.
    h.formPanels.back()->record = h.panels.size() - 1;
    // The id is the address of the heap object, which stays put when the list of owners grows.
    return reinterpret_cast<LWXPanelID>(h.formPanels.back().get());
}

// Describing a panel is journaled and nothing more: the get and set callbacks are not kept, and
// the field's value travels through formSet() and formGet().
void formDescribe(LWXPanelID, const LWXPanelDataDesc *data, LWXPanelGetFunc *, LWXPanelSetFunc *)
{
    std::string detail;
    for (int i = 0; data && i < kMaxTableEntries && data[i].vid != 0; ++i)
        detail += (i ? ", " : "") + std::to_string(data[i].vid) + " " + quoted(data[i].name) + " " +
                  quoted(data[i].datatype);
    host().record("xpanel.describe", detail);
}

// A hint list is tag, id, value, 0 per hint, closed by a 0 tag.
void formHint(LWXPanelID panel, uint32_t id, const LWXPanelHint *hints)
{
    Host &h = host();
    h.record("xpanel.hint", std::to_string(id));
    FormPanel *form = formPanel(panel);
    if (!form || !hints) return;
    PanelRecord &record = h.panels[form->record];
    // Each hint takes four slots, so the bound is four times the entry limit. For a label, 0, the
    // title, 0 and a closing 0, the first pass reads the title from slot 2 and the second stops at
    // slot 4.
    for (int i = 0; i < kMaxTableEntries * 4 && hints[i] != 0; i += 4) {
        LWXPanelHint tag = hints[i];
        LWXPanelHint value = hints[i + 2];
        // A label with id 0 names the panel itself; labels for other ids are passed over.
        if (tag == XPTAG_LABEL && hints[i + 1] == 0) {
            record.title = textOrEmpty(reinterpret_cast<const char *>(value));
        } else if (tag == XPTAG_STRLIST) {
            // A later list replaces the earlier one. The id is not looked at, so any string list
            // becomes the entries that an Index answer picks from.
            record.entries.clear();
            auto *names = reinterpret_cast<const char *const *>(value);
            for (int k = 0; names && k < kMaxTableEntries && names[k]; ++k) record.entries.emplace_back(names[k]);
        }
        if (hints[i + 3] != 0) break;  // a malformed list: stop rather than guess
    }
}

void formSet(LWXPanelID panel, uint32_t id, void *value)
{
    Host &h = host();
    // The value is read as a C string whatever the id, so it must point to text or be null. The
    // form has a single field, and the id serves the journal alone.
    h.record("xpanel.formSet", std::to_string(id) + ", " + quoted(static_cast<const char *>(value)));
    FormPanel *form = formPanel(panel);
    if (!form) return;
    form->field = textOrEmpty(static_cast<const char *>(value));
    // Each set overwrites this, so what remains is the last text the module put in, while answers
    // change the field without touching it.
    h.panels[form->record].initialText = form->field;
}

int formPost(LWXPanelID panel)
{
    Host &h = host();
    h.record("xpanel.post");
    FormPanel *form = formPanel(panel);
    if (!form) return 0;
    size_t index = form->record;
    // Goes round again just for key answers; every other answer, or none, returns. A responder
    // that replies with keys must therefore give something else in the end.
    for (;;) {
        std::optional<PanelAnswer> answer = h.nextAnswer(h.panels[index]);
        // Fetched after nextAnswer(), since a responder that adds panel records could move them.
        PanelRecord &record = h.panels[index];
        if (!answer) {
            record.unanswered = true;
            return 0;
        }
        // Stored before it is checked, so an answer the panel cannot take is still listed.
        record.answers.push_back(*answer);
        switch (answer->kind) {
        case PanelAnswer::Kind::Cancel:
            return 0;
        case PanelAnswer::Kind::Key:
            continue;  // a form panel leaves keys to its fields
        case PanelAnswer::Kind::Text:
            form->field = answer->text;
            break;
        case PanelAnswer::Kind::Index:
            // With three entries, 0 to 2 are taken; -1 and 3 leave the panel unanswered and
            // cancelled. The negative test comes first because the cast would turn -1 into a huge
            // number.
            if (answer->number < 0 || static_cast<size_t>(answer->number) >= record.entries.size()) {
                record.unanswered = true;
                return 0;
            }
            form->field = record.entries[answer->number];
            break;
        case PanelAnswer::Kind::Untouched:
            break;
        case PanelAnswer::Kind::Cleared:
            form->field.clear();
            break;
        case PanelAnswer::Kind::NoValue:
            // The panel still counts as accepted, but formGet() will hand back null. The field
            // keeps its text.
            form->hasValue = false;
            break;
        }
        record.accepted = true;
        return 1;
    }
}

void *formGet(LWXPanelID panel, uint32_t id)
{
    Host &h = host();
    h.record("xpanel.formGet", std::to_string(id));
    FormPanel *form = formPanel(panel);
    if (!form || !form->hasValue) return nullptr;
    h.panels[form->record].resultText = form->field;
    // Points into the panel's own field, so it holds until the field is next changed or the
    // command ends. Destroying the panel in between does not free it.
    return const_cast<char *>(form->field.c_str());
}

void formDestroy(LWXPanelID panel)
{
    host().record("xpanel.destroy");
    // Marks the panel and frees nothing; endCommand() releases the storage. A second destroy finds
    // no live panel and is just journaled.
    if (FormPanel *form = formPanel(panel)) form->destroyed = true;
}

const LWXPanelFuncs formTable = {guarded<formCreate>, guarded<formDescribe>, guarded<formHint>,   guarded<formSet>,
                                 guarded<formPost>,   guarded<formGet>,      guarded<formDestroy>};

// --- "LWPanelServices": classic panels ---

ClassicPanel *classicPanel(LWPanelID panel)
{
    return reinterpret_cast<ClassicPanel *>(panel);
}

void controlGet(LWControl *control, int tag, LWValue *value)
{
    host().record("control.get", std::to_string(tag));
    // priv was set by classicAddControl() to the ClassicControl that contains this table, which
    // leads back to the stored value.
    auto *owner = static_cast<ClassicControl *>(control ? control->priv : nullptr);
    if (!owner || !value) return;
    // A tag other than these two leaves the caller's value as it was.
    if (tag == CTL_VALUE) value->intv = {LWT_INTEGER, owner->value};
    else if (tag == CTL_Y) value->intv = {LWT_INTEGER, owner->y};
}

void controlSet(LWControl *control, int tag, LWValue *value)
{
    Host &h = host();
    // The number is read from the union after its type is known to be integer; anything else is
    // journaled as "?" and then ignored.
    h.record("control.set", std::to_string(tag) + ", " +
                                (value && value->type == LWT_INTEGER ? std::to_string(value->intv.value) : "?"));
    auto *owner = static_cast<ClassicControl *>(control ? control->priv : nullptr);
    if (!owner || !value || value->type != LWT_INTEGER) return;
    if (tag == CTL_VALUE) {
        owner->value = value->intv.value;
        // Answers write to the control's value directly, so this keeps the last index the module
        // set and not the user's choice.
        h.panels[owner->record].initialIndex = owner->value;
    } else if (tag == CTL_Y) {
        owner->y = value->intv.value;
    }
}

LWPanelID classicCreate(const char *title, void *)
{
    Host &h = host();
    h.record("panel.create", quoted(title));
    PanelRecord record;
    record.service = PanelRecord::Service::Classic;
    record.title = textOrEmpty(title);
    h.panels.push_back(std::move(record));
    h.classicPanels.push_back(std::make_unique<ClassicPanel>());
    // As with forms, the panel finds its record by index, taken right after the record was added.
    h.classicPanels.back()->record = h.panels.size() - 1;
    return reinterpret_cast<LWPanelID>(h.classicPanels.back().get());
}

LWControl *classicAddControl(LWPanelID panel, const char *type, LWPanControlDesc *desc, const char *label)
{
    Host &h = host();
    h.record("panel.addControl", quoted(type) + ", " + quoted(label));
    ClassicPanel *owner = classicPanel(panel);
    // The type is needed as text for the record below, where a null would be undefined.
    if (!owner || !type) return nullptr;
    // A refused control appears in the journal but not in the panel's labels or classes.
    if (h.faults.refuse && h.faults.refuse("addControl")) return nullptr;
    PanelRecord &record = h.panels[owner->record];
    record.labels.push_back(textOrEmpty(label));
    record.controlClasses.emplace_back(type);
    if (desc && desc->type == LWT_CHOICE) {
        // A choice control brings its own list, ended by a null item, and replaces the entries of
        // an earlier one.
        record.entries.clear();
        for (int i = 0; desc->choice.items && i < kMaxTableEntries && desc->choice.items[i]; ++i)
            record.entries.emplace_back(desc->choice.items[i]);
        record.popupWidth = desc->choice.width;
    }
    auto control = std::make_unique<ClassicControl>();
    // The table carries the address of the control that holds it. Moving the unique_ptr into the
    // list leaves the control where it is, so that address and the returned pointer stay good
    // until the command ends.
    control->table = {control.get(), guarded<controlGet>, guarded<controlSet>};
    control->record = owner->record;
    owner->controls.push_back(std::move(control));
    return &owner->controls.back()->table;
}

void classicSet(LWPanelID panel, int tag, void *value)
{
    Host &h = host();
    ClassicPanel *owner = classicPanel(panel);
    // For these four tags the value points to an int. Other tags carry user data or functions in
    // the same argument, which must not be read as a number.
    bool isNumber = tag == PAN_X || tag == PAN_Y || tag == PAN_W || tag == PAN_H;
    h.record("panel.set", std::to_string(tag) +
                              (isNumber && value ? ", " + std::to_string(*static_cast<const int *>(value)) : ""));
    if (!owner) return;
    PanelRecord &record = h.panels[owner->record];
    record.tagsSet.push_back(tag);
    // A null value counts as 0, so PAN_X with null sets x to 0 and does not leave it unset.
    int number = isNumber && value ? *static_cast<const int *>(value) : 0;
    switch (tag) {
    case PAN_X: record.x = number; break;
    case PAN_Y: record.y = number; break;
    case PAN_H: record.height = number; break;
    // Kept as it came and passed to both the open and the key callback.
    case PAN_USERDATA: owner->userData = value; break;
    case PAN_USEROPEN: owner->onOpen = reinterpret_cast<LWPanOpenFunc *>(value); break;
    case PAN_USERKEYS: owner->onKey = reinterpret_cast<LWPanKeyFunc *>(value); break;
    default: break;
    }
}

// Blocks as a real panel would: the open callback runs first, then the answers arrive one by one
// until one closes the panel. A close() from a key callback accepts the panel, as Enter does.
int classicOpen(LWPanelID panel, int flags)
{
    Host &h = host();
    h.record("panel.open", std::to_string(flags));
    ClassicPanel *owner = classicPanel(panel);
    if (!owner) return 0;
    // Set before the open callback, because classicClose() ignores a panel that is not open.
    // Clearing the request keeps a close from an earlier opening out of this one.
    owner->isOpen = true;
    owner->closeRequested = false;
    if (owner->onOpen) owner->onOpen(panel, owner->userData);
    int accepted = 0;
    // Looked up after the open callback, so a control added there counts. The first control is
    // taken as the popup, and it is null for a panel without controls.
    ClassicControl *popup = owner->controls.empty() ? nullptr : owner->controls.front().get();
    for (;;) {
        std::optional<PanelAnswer> answer = h.nextAnswer(h.panels[owner->record]);
        PanelRecord &record = h.panels[owner->record];
        if (!answer) {
            record.unanswered = true;
            break;
        }
        record.answers.push_back(*answer);
        if (answer->kind == PanelAnswer::Kind::Cancel) break;
        if (answer->kind == PanelAnswer::Kind::Key) {
            if (owner->onKey) owner->onKey(panel, owner->userData, static_cast<uint16_t>(answer->number));
            // A key that did not ask for closing leaves the panel open, and the next answer is
            // fetched.
            if (!owner->closeRequested) continue;
            record.closedByKey = true;
            accepted = 1;
            break;
        }
        if (answer->kind == PanelAnswer::Kind::Index) {
            // a popup holds one of its entries: an index past them is no answer it can take
            if (answer->number < 0 || static_cast<size_t>(answer->number) >= record.entries.size()) {
                record.unanswered = true;
                break;
            }
            if (popup) popup->value = answer->number;
        }
        if (answer->kind == PanelAnswer::Kind::Text) {
            // The text must match an entry exactly. With entries "a", "b" and "b", the text "b"
            // gives index 1, the first match.
            auto found = std::find(record.entries.begin(), record.entries.end(), answer->text);
            if (found == record.entries.end()) {
                record.unanswered = true;
                break;
            }
            if (popup) popup->value = static_cast<int>(found - record.entries.begin());
        }
        // Untouched, Cleared and NoValue also end here: the panel is accepted and the popup keeps
        // its value.
        accepted = 1;
        break;
    }
    owner->isOpen = false;
    PanelRecord &record = h.panels[owner->record];
    record.accepted = accepted != 0;
    // Filled in after a cancel too, with the value the popup had at that moment.
    if (popup) record.resultIndex = popup->value;
    return accepted;
}

void classicClose(LWPanelID panel)
{
    host().record("panel.close");
    ClassicPanel *owner = classicPanel(panel);
    // Sets a request and returns; the loop in classicOpen() acts on it once the key callback is
    // back. A close on a panel that is not open is just journaled.
    if (owner && owner->isOpen) owner->closeRequested = true;
}

void classicDestroy(LWPanelID)
{
    // The panel and its controls stay allocated until endCommand(), so pointers the module still
    // holds remain valid for the rest of the command.
    host().record("panel.destroy");
}

}  // namespace

const LWXPanelFuncs *xpanelFuncsTable()
{
    return &formTable;
}

void initPanelFuncs(LWPanelFuncs &table)
{
    // Filled by position, so the order must follow the members of LWPanelFuncs; the two null slots
    // keep the later entries in their places.
    table = {guarded<classicCreate>, nullptr,
             nullptr,                    guarded<classicAddControl>,
             guarded<classicSet>,        guarded<classicOpen>,
             guarded<classicClose>,      guarded<classicDestroy>};
}

}  // namespace modeller
