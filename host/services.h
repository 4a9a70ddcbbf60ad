/* The host's global services, fetched by name through GlobalFunc. */
#ifndef TESSIVANE_HOST_SERVICES_H
#define TESSIVANE_HOST_SERVICES_H

#include "types.h"

#define LWMESSAGEFUNCS_GLOBAL "Info Messages 2"
#define LWPRODUCTINFO_GLOBAL "Product Info"
#define LWOBJECTFUNCS_GLOBAL "Scene Objects 4"
#define LWSTATEQUERYFUNCS_GLOBAL "LWM: State Query 3"
#define LWXPANELFUNCS_GLOBAL "LWXPanel"
#define LWPANELFUNCS_GLOBAL "LWPanelServices"

/* "Product Info" is a number, not a table: its bits 4 to 15 are the host build. */
#define LWINF_BUILD_SHIFT 4
#define LWINF_BUILD_MASK 0xFFFu

typedef struct st_LWMessageFuncs {
    void (*info)(const char *line1, const char *line2);
    void (*error)(const char *line1, const char *line2);
    void (*warning)(const char *line1, const char *line2);
} LWMessageFuncs;

/* Selection modes reported by the state query. */
#define LWM_MODE_POINT 0
#define LWM_MODE_POLYGON 1
#define LWM_MODE_OTHER 2

/* Layer selector of layerList. */
#define LWM_LAYERS_FG 1

typedef struct st_LWStateQueryFuncs {
    const char *(*layerList)(int which, const char *objectName);
    const char *(*object)(void);
    int (*mode)(int unused);
} LWStateQueryFuncs;

typedef struct st_LWMeshInfo LWMeshInfo;
typedef LWMeshInfo *LWMeshInfoID;

/* Returns 0 to go on; anything else stops the scan. */
typedef int LWPolScanFunc(void *data, LWPolID pol);

struct st_LWMeshInfo {
    void *priv;
    int (*numPolygons)(LWMeshInfoID mesh);
    int (*scanPolys)(LWMeshInfoID mesh, LWPolScanFunc *callback, void *data);
    void (*pntBasePos)(LWMeshInfoID mesh, LWPntID pnt, float position[3]);
    int (*polSize)(LWMeshInfoID mesh, LWPolID pol);
    LWPntID (*polVertex)(LWMeshInfoID mesh, LWPolID pol, int corner);
    void (*destroy)(LWMeshInfoID mesh); /* may be null: then the host keeps the mesh */
};

typedef struct st_LWObjectFuncs {
    int (*numObjects)(void);
    const char *(*filename)(int object);
    const char *(*altName)(int object);
    LWMeshInfoID (*layerMesh)(int object, int layer);
    int (*numVMaps)(LWID type);
    const char *(*vmapName)(LWID type, int index);
} LWObjectFuncs;

/* The headless host's desktop, for panels that centre themselves where the platform has no
   desktop window of its own. */
#define HEADLESS_DESKTOP_GLOBAL "Headless Desktop"

typedef struct st_HeadlessDesktop {
    int width;
    int height;
} HeadlessDesktop;

#endif
