/* The mesh edit: how a command reads and changes the foreground layers of the current object. */
#ifndef TESSIVANE_HOST_MESHEDIT_H
#define TESSIVANE_HOST_MESHEDIT_H

#include "types.h"

/* Declares the table of calls through which a command counts, scans, reads and changes points and
   polygons. A command gets the table from a begin function, passes its state as the first argument
   of every call in it, and ends through done with an error code. Scans hand elements to a callback
   together with the caller's own data pointer, and the handles received there are what the query
   and change calls take. */
typedef struct st_EDState *EDStateRef;
typedef int EDError;

/* Zero, so a scan callback that returns it lets the scan go on. */
#define EDERR_NONE 0
#define EDERR_NOMEMORY 1
#define EDERR_BADLAYER 2
#define EDERR_BADSELECT 3
#define EDERR_USERABORT 4
#define EDERR_BADARGS 5

/* Layer argument of counts and scans. */
#define OPLYR_FG 1

/* Count modes. */
#define EDCOUNT_ALL 0
#define EDCOUNT_SELECT 1

/* Element flag bits. */
#define EDDF_SELECT 1

typedef struct st_EDPointInfo {
    LWPntID pnt;
    int flags;
    double position[3];
} EDPointInfo;

typedef struct st_EDPolygonInfo {
    LWPolID pol;
    /* A bit set: test it with & EDDF_SELECT rather than by equality. */
    int flags;
    int numPnts;
    const LWPntID *points;
    /* A packed code, so "FACE" arrives as 0x46414345 and compares as an integer. */
    LWID type;
} EDPolygonInfo;

/* Scan callbacks: a non-zero result stops the scan and becomes its result. */
typedef EDError EDPointScanFunc(void *data, const EDPointInfo *info);
typedef EDError EDPolyScanFunc(void *data, const EDPolygonInfo *info);
/* Gets the bare handle only; position or flags take a further pointInfo call. */
typedef EDError EDFastPointScanFunc(void *data, LWPntID pnt);
typedef EDError EDFastPolyScanFunc(void *data, LWPolID pol);

typedef struct st_MeshEditOp {
    EDStateRef state;
    void (*done)(EDStateRef state, EDError error, int selm);
    int (*pointCount)(EDStateRef state, int layer, int mode);
    int (*polyCount)(EDStateRef state, int layer, int mode);
    EDError (*pointScan)(EDStateRef state, EDPointScanFunc *callback, void *data, int layer);
    EDError (*polyScan)(EDStateRef state, EDPolyScanFunc *callback, void *data, int layer);
    EDError (*fastPointScan)(EDStateRef state, EDFastPointScanFunc *callback, void *data, int layer,
                             int selectedOnly);
    EDError (*fastPolyScan)(EDStateRef state, EDFastPolyScanFunc *callback, void *data, int layer,
                            int selectedOnly);
    EDPointInfo *(*pointInfo)(EDStateRef state, LWPntID pnt);
    EDPolygonInfo *(*polyInfo)(EDStateRef state, LWPolID pol);
    LWID (*polyType)(EDStateRef state, LWPolID pol);
    int (*polyPoints)(EDStateRef state, LWPolID pol, const LWPntID **points);
    const char *(*polyTag)(EDStateRef state, LWPolID pol, LWID tag);
    EDError (*polTag)(EDStateRef state, LWPolID pol, LWID tag, const char *text);
    EDError (*polSurf)(EDStateRef state, LWPolID pol, const char *surface);
    /* Picks the map by type and name; the three reads below name no map, so they depend on this
       choice held in the state. */
    void *(*pointVSet)(EDStateRef state, void *vmap, LWID type, const char *name);
    /* No length is passed, so values must have room for the chosen map's dimension, four floats
       for an RGBA map. */
    int (*pointVGet)(EDStateRef state, LWPntID pnt, float *values);
    int (*pointVPGet)(EDStateRef state, LWPntID pnt, LWPolID pol, float *values);
    int (*pointVEval)(EDStateRef state, LWPntID pnt, LWPolID pol, float *values);
    EDError (*pntVMap)(EDStateRef state, LWPntID pnt, LWID type, const char *name, int dim,
                       const float *values);
    /* The added polygon makes the value belong to one corner, so a point shared by two polygons
       can carry two values. */
    EDError (*pntVPMap)(EDStateRef state, LWPntID pnt, LWPolID pol, LWID type, const char *name,
                        int dim, const float *values);
} MeshEditOp;

/* Handed to "MeshDataEdit" commands as their local argument. */
typedef MeshEditOp *MeshEditBegin(int pntBuf, int polBuf, int selectMode);

typedef int LWCommandCode;

/* Handed to "CommandSequence" commands as their local argument. */
typedef struct st_LWModCommand {
    void *data;
    const char *argument;
    /* Turns a command name into the code that execute takes; both get the data member above as
       their first argument. */
    LWCommandCode (*lookup)(void *data, const char *commandName);
    int (*execute)(void *data, LWCommandCode code, int argc, const DynaValue *argv, int selectMode,
                   DynaValue *result);
    /* Same signature as MeshEditBegin, and unlike its neighbours it takes no data. */
    MeshEditOp *(*editBegin)(int pntBuf, int polBuf, int selectMode);
} LWModCommand;

#endif
