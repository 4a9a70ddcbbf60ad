#include "pick_vmap_name.h"

#include "host/xpanel.h"
#include "module/arena.h"

namespace tessivane {

namespace {

constexpr uint32_t kNameField = 0x8001;

// The panel's one control and its value; the host reads both for the panel's whole life.
const LWXPanelControl nameControls[] = {
    {kNameField, "vmap", "sPresetText"},
    {0, nullptr, nullptr},
};

const LWXPanelDataDesc nameData[] = {
    {kNameField, "", "string"},
    {0, nullptr, nullptr},
};

}  // namespace

char *pickVMapName(GlobalFunc global, const LWObjectFuncs *objects, const LWMessageFuncs *messages,
                   const char *title, LWID type)
{
    // panel
    auto *xpanel = static_cast<const LWXPanelFuncs *>(global(LWXPANELFUNCS_GLOBAL, 0));
    if (!xpanel) return nullptr;
    LWXPanelID panel = xpanel->create(LWXP_FORM, nameControls);
    if (!panel) return nullptr;

    // presets: the host's own name texts, in its index order, closed by null
    Arena arena;
    int count = objects->numVMaps(type);
    if (count < 0) count = 0;
    auto **names = arena.allocate<const char *>(static_cast<size_t>(count) + 1);
    if (!names) {
        messages->error("err", nullptr);
        xpanel->destroy(panel);
        return nullptr;
    }
    names[count] = nullptr;
    for (int i = 0; i < count; ++i) names[i] = objects->vmapName(type, i);

    // describe, with the title and the presets as hints made for this call
    xpanel->describe(panel, nameData, nullptr, nullptr);
    const LWXPanelHint hints[] = {
        XPTAG_LABEL,   0,          reinterpret_cast<LWXPanelHint>(title), 0,
        XPTAG_STRLIST, kNameField, reinterpret_cast<LWXPanelHint>(names), 0,
        0,
    };
    xpanel->hint(panel, 0, hints);
    xpanel->formSet(panel, kNameField, const_cast<char *>(names[0]));

    // ask; the field's text belongs to the panel, so it is copied before the panel goes
    char *chosen = nullptr;
    if (xpanel->post(panel)) {
        auto *text = static_cast<const char *>(xpanel->formGet(panel, kNameField));
        if (!text) messages->error("err", nullptr);
        else if (text[0] == '\0') messages->warning("blank name", nullptr);
        else chosen = heapCopyText(text);
    }

    // release
    xpanel->destroy(panel);
    return chosen;
}

}  // namespace tessivane
