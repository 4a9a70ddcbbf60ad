/* The form panel service "LWXPanel": panels described by tables of controls and hints. */
#ifndef TESSIVANE_HOST_XPANEL_H
#define TESSIVANE_HOST_XPANEL_H

#include <stdint.h>

#include "types.h"

typedef struct st_LWXPanel *LWXPanelID;

/* Panel kinds of create. */
#define LWXP_VIEW 1
#define LWXP_FORM 2

typedef struct st_LWXPanelControl {
    uint32_t cid;
    const char *label;
    const char *ctrlclass;
} LWXPanelControl;

typedef struct st_LWXPanelDataDesc {
    uint32_t vid;
    const char *name;
    const char *datatype;
} LWXPanelDataDesc;

/* A hint list is a run of pointer-sized words: tag, id, value, 0 per hint, then a closing 0. */
typedef intptr_t LWXPanelHint;

#define XPTAG_LABEL 0x3d000b03
#define XPTAG_STRLIST 0x3d014503

typedef void *LWXPanelGetFunc(void *userData, uint32_t vid);
typedef int LWXPanelSetFunc(void *userData, uint32_t vid, void *value);

typedef struct st_LWXPanelFuncs {
    LWXPanelID (*create)(int type, const LWXPanelControl *controls);
    void (*describe)(LWXPanelID panel, const LWXPanelDataDesc *data, LWXPanelGetFunc *get,
                     LWXPanelSetFunc *set);
    void (*hint)(LWXPanelID panel, uint32_t id, const LWXPanelHint *hints);
    void (*formSet)(LWXPanelID panel, uint32_t id, void *value);
    int (*post)(LWXPanelID panel);
    void *(*formGet)(LWXPanelID panel, uint32_t id);
    void (*destroy)(LWXPanelID panel);
} LWXPanelFuncs;

#endif
