/* Basic types shared by the host and its modules. Plain C, usable from C and C++. */
#ifndef TESSIVANE_HOST_TYPES_H
#define TESSIVANE_HOST_TYPES_H

#include <stdint.h>

/* A four-character code packed big-endian: the first character in the top byte. */
typedef uint32_t LWID;

#define LWID_(a, b, c, d) \
    ((((LWID)(unsigned char)(a)) << 24) | (((LWID)(unsigned char)(b)) << 16) | \
     (((LWID)(unsigned char)(c)) << 8) | ((LWID)(unsigned char)(d)))

/* Opaque element handles: a module stores them and hands them back, nothing more. */
typedef struct st_LWPoint *LWPntID;
typedef struct st_LWPolygon *LWPolID;

/* The host's service lookup: returns the service of that name, or null when the host lacks it. */
typedef void *(*GlobalFunc)(const char *serviceName, int useMode);

/* Values passed to host commands. */
#define DY_NULL 0
#define DY_STRING 1
#define DY_INTEGER 2
#define DY_FLOAT 3

typedef struct st_DynaString {
    int type;
    char *buf;
    int bufLen;
} DynaString;

typedef struct st_DynaInteger {
    int type;
    int value;
    int defVal;
} DynaInteger;

typedef struct st_DynaFloat {
    int type;
    double value;
    double defVal;
} DynaFloat;

typedef union un_DynaValue {
    int type;
    DynaString str;
    DynaInteger intv;
    DynaFloat flt;
} DynaValue;

#ifdef __cplusplus
/* Compile-time code from its four letters: lwid("COLR") == 0x434F4C52. */
constexpr LWID lwid(const char (&code)[5])
{
    return LWID_(code[0], code[1], code[2], code[3]);
}
#endif

#endif
