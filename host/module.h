/* What a module exports and how the host starts it and runs its commands. */
#ifndef TESSIVANE_HOST_MODULE_H
#define TESSIVANE_HOST_MODULE_H

#include <stdint.h>

#include "types.h"

/* Values a module's descriptor must carry for this host to accept it. */
#define MOD_SYSSYNC 0x04121994u
#define MOD_SYSVER 3u
#define MOD_MACHINE 0x300u

/* Server classes. */
#define LWMESHDATAEDIT_CLASS "MeshDataEdit"
#define LWMODCOMMAND_CLASS "CommandSequence"

/* Tag codes of a server's tag list. */
#define SRVTAG_CMDGROUP 0x20000u
#define SRVTAG_ENABLE 0x50000u

/* One command's entry point. Returns the command's result code. */
typedef int (*ActivateFunc)(int version, GlobalFunc global, void *local, void *serverData);

typedef struct st_ServerTagInfo {
    const char *string;
    uint32_t tag;
} ServerTagInfo;

typedef struct st_ServerRecord {
    const char *className;
    const char *name;
    ActivateFunc activate;
    const ServerTagInfo *tagInfo;
} ServerRecord;

typedef struct st_ModuleDescriptor {
    uint32_t sysSync;
    uint32_t sysVersion;
    uint32_t sysMachine;
    void *(*startup)(void);
    void (*shutdown)(void *handle);
    const ServerRecord *serverDefs;
} ModuleDescriptor;

/* The one symbol a module exports. */
#define MODULE_DESCRIPTOR_SYMBOL "_mod_descrip"

#endif
