// The colour map picker behind CpyVC_RGBMap and CpyVC_RGBAMap: a small modal panel with one popup
// of the current object's colour maps of one type, centred on the desktop.
#pragma once

#include <cstdint>

#include "host/panel.h"
#include "host/types.h"

namespace tessivane {

// The picker's record for its panel callbacks, alive while the picker runs.
struct PickerPanelData {
    LWControl *control;  // the popup
    int32_t x;           // the panel's place on the screen
    int32_t y;
};

// The box the panel is centred as, and the height it is given; its width is the host's.
constexpr int32_t kPickerBoxWidth = 320;
constexpr int32_t kPickerBoxHeight = 250;
constexpr int32_t kPickerPanelHeight = 60;

// Where a box of that extent starts on a desktop of that extent. The halving is an arithmetic
// shift, so an odd negative difference rounds down (-1 stays -1), as the panel was always placed.
constexpr int32_t centredOrigin(int32_t desktopExtent, int32_t boxExtent)
{
    return (desktopExtent - boxExtent) >> 1;
}

// Fills x and y from the desktop's client area; both stay as they were when it cannot be had.
void centerOnDesktop(GlobalFunc global, PickerPanelData *panelData);

// The panel's open callback; userData is the panel services table, whose user_data holds the
// picker's PickerPanelData. Moves the panel to x.
void onPanelOpen(LWPanelID panel, void *userData);

// The panel's key callback: 'd' (100) and Enter (13) close the panel and are handled; every
// other key is left to the host.
int onPanelKey(LWPanelID panel, void *userData, uint16_t key);

// Shows the picker for the maps of type (dimension 3 or 4) and stores an accepted pick. Returns
// the activation's result: 2 when the message or object service is missing, else 0.
int pickVertColorMap(GlobalFunc global, LWID type, int32_t dimension);

}  // namespace tessivane
