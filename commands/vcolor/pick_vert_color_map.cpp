// CpyVC_RGBMap and CpyVC_RGBAMap: the user picks the colour map that Copy_VertCol copies. Neither
// touches the mesh; an accepted pick replaces the stored choice, anything else leaves it alone.
#include "pick_vert_color_map.h"

#include <cstdio>

#include "host/services.h"
#include "module/arena.h"
#include "module/codes.h"
#include "module/commands.h"
#include "module/platform.h"
#include "module/service_fetch.h"
#include "vert_color_map_choice.h"

namespace tessivane {

namespace {

constexpr int kPopupWidth = 150;

}  // namespace

void centerOnDesktop(GlobalFunc global, PickerPanelData *panelData)
{
    int width = 0;
    int height = 0;
    if (!desktopClientSize(global, &width, &height)) return;
    panelData->x = centredOrigin(width, kPickerBoxWidth);
    panelData->y = centredOrigin(height, kPickerBoxHeight);
}

// Called by the host on its thread as the panel opens, before the user can touch it.
void onPanelOpen(LWPanelID panel, void *userData)
{
    auto *panels = static_cast<LWPanelFuncs *>(userData);
    auto *panelData = static_cast<PickerPanelData *>(panels->user_data);
    panels->set(panel, PAN_X, &panelData->x);
}

// Called by the host on its thread for each key pressed while the panel is open.
int onPanelKey(LWPanelID panel, void *userData, uint16_t key)
{
    if (key != 'd' && key != '\r') return 0;
    static_cast<LWPanelFuncs *>(userData)->close(panel);
    return 1;
}

int pickVertColorMap(GlobalFunc global, LWID type, int32_t dimension)
{
    // services: without these two the command cannot run; the panel service is asked later
    const LWMessageFuncs *messages = fetchMessageFuncs(global);
    if (!messages) return 2;
    const LWObjectFuncs *objects = fetchObjectFuncs(global);
    if (!objects) return 2;

    // panel: titled by the dimension; a host without panels ends the command quietly
    char title[32];
    std::snprintf(title, sizeof title, "Sel VertColorMap %d", static_cast<int>(dimension));
    auto *panels = static_cast<LWPanelFuncs *>(global(LWPANELFUNCS_GLOBAL, 0));
    if (!panels) return 0;
    LWPanelID panel = panels->create(title, nullptr);
    if (!panel) return 0;

    // the callbacks find the host and the placement through the services table
    PickerPanelData panelData = {nullptr, 0, 0};
    panels->globalFun = global;
    panels->user_data = &panelData;
    centerOnDesktop(global, &panelData);

    // preconditions: at least one map of the type
    int mapCount = objects->numVMaps(type);
    if (mapCount <= 0) {
        messages->info("Not found entry", nullptr);
        panels->destroy(panel);
        return 0;
    }

    // the popup's list: the host's names in its index order, closed by a null
    Arena arena;
    auto *names = arena.allocate<const char *>(static_cast<size_t>(mapCount) + 1);
    if (!names) {
        messages->error("err", nullptr);
        panels->destroy(panel);
        return 0;
    }
    for (int i = 0; i < mapCount; ++i) names[i] = objects->vmapName(type, i);
    names[mapCount] = nullptr;

    // the popup at the top, showing the first name
    LWPanControlDesc popup;
    popup.choice = {LWT_CHOICE, names, kPopupWidth};
    panelData.control = panels->addControl(panel, "PopupControl", &popup, "");
    if (!panelData.control) {
        panels->destroy(panel);
        return 0;
    }
    LWValue first;
    first.intv = {LWT_INTEGER, 0};
    panelData.control->set(panelData.control, CTL_VALUE, &first);
    panelData.control->set(panelData.control, CTL_Y, &first);

    // the panel: both callbacks get the services table; x is set as it opens
    int32_t height = kPickerPanelHeight;
    panels->set(panel, PAN_USERDATA, panels);
    panels->set(panel, PAN_USERKEYS, reinterpret_cast<void *>(&onPanelKey));
    panels->set(panel, PAN_USEROPEN, reinterpret_cast<void *>(&onPanelOpen));
    panels->set(panel, PAN_H, &height);
    panels->set(panel, PAN_Y, &panelData.y);

    // show it; a cancel keeps the earlier choice
    if (!panels->open(panel, PANF_BLOCKING | PANF_CANCEL)) {
        panels->destroy(panel);
        return 0;
    }

    // the chosen entry; an index outside the list names nothing and stores nothing
    LWValue chosen;
    chosen.intv = {LWT_INTEGER, -1};
    panelData.control->get(panelData.control, CTL_VALUE, &chosen);
    int index = chosen.intv.value;
    const char *mapName = index >= 0 && index < mapCount ? names[index] : nullptr;
    panels->destroy(panel);
    if (!mapName) return 0;

    // store the choice whole, or keep the earlier one when its copy cannot be had
    if (!replaceVertColorMapChoice(mapName, type, dimension)) {
        messages->error("err", nullptr);
        return 0;
    }

    // message; the arena releases the list
    messages->info(vertColorMapChoice().mapName, nullptr);
    return 0;
}

int activateCpyVCRGBMap(int, GlobalFunc global, void *, void *)
{
    return pickVertColorMap(global, RGB_, 3);
}

int activateCpyVCRGBAMap(int, GlobalFunc global, void *, void *)
{
    return pickVertColorMap(global, RGBA, 4);
}

}  // namespace tessivane
