/* The classic panel service "LWPanelServices": panels built control by control. */
#ifndef TESSIVANE_HOST_PANEL_H
#define TESSIVANE_HOST_PANEL_H

#include "types.h"

typedef struct st_LWPanel *LWPanelID;

/* Value kinds of LWValue and of control descriptions. */
#define LWT_NULL 0
#define LWT_STRING 1
#define LWT_INTEGER 2
#define LWT_CHOICE 9

typedef struct st_LWValueInt {
    int type;
    int value;
} LWValueInt;

typedef struct st_LWValueStr {
    int type;
    char *buf;
    int bufLen;
} LWValueStr;

typedef struct st_LWValuePtr {
    int type;
    void *ptr;
} LWValuePtr;

typedef union un_LWValue {
    int type;
    LWValueInt intv;
    LWValueStr str;
    LWValuePtr ptr;
} LWValue;

typedef struct st_LWChoiceDesc {
    int type;
    const char **items;
    int width;
} LWChoiceDesc;

typedef union un_LWPanControlDesc {
    int type;
    LWChoiceDesc choice;
} LWPanControlDesc;

/* Control tags of a control's get and set. */
#define CTL_X 0
#define CTL_Y 1
#define CTL_W 2
#define CTL_H 3
#define CTL_VALUE 4

/* Panel tags of the panel's set; the value is a reference to an int, or the pointer itself for
   user data and callbacks. */
#define PAN_X 0
#define PAN_Y 1
#define PAN_W 2
#define PAN_H 3
#define PAN_USEROPEN 9
#define PAN_USERDATA 12
#define PAN_USERKEYS 13

/* Open flags. */
#define PANF_BLOCKING 1
#define PANF_CANCEL 2

typedef struct st_LWControl LWControl;

struct st_LWControl {
    void *priv;
    void (*get)(LWControl *control, int tag, LWValue *value);
    void (*set)(LWControl *control, int tag, LWValue *value);
};

/* Called when the panel opens, with the panel's user data. */
typedef void LWPanOpenFunc(LWPanelID panel, void *userData);
/* Called for a key pressed in the panel; returns non-zero when it handled the key. */
typedef int LWPanKeyFunc(LWPanelID panel, void *userData, uint16_t key);

typedef struct st_LWPanelFuncs {
    LWPanelID (*create)(const char *title, void *reserved);
    void *user_data;
    GlobalFunc globalFun;
    LWControl *(*addControl)(LWPanelID panel, const char *controlType, LWPanControlDesc *desc,
                             const char *label);
    void (*set)(LWPanelID panel, int tag, void *value);
    int (*open)(LWPanelID panel, int flags);
    void (*close)(LWPanelID panel);
    void (*destroy)(LWPanelID panel);
} LWPanelFuncs;

#endif
