// The version of the Linux build, where a shared library has no version record: an ELF note of
// owner "Tessivane" and type 1 whose text is the file version, in a loaded segment, so that a host
// reads it from the library it has loaded.
#include "version.h"

#ifndef _WIN32
__asm__(".pushsection .note.tessivane.version, \"a\", @note\n"
        ".balign 4\n"
        ".long 10\n"       // the owner's name with its zero
        ".long 2f - 1f\n"  // the text with its zero
        ".long 1\n"
        ".asciz \"Tessivane\"\n"
        ".balign 4\n"
        "1: .asciz \"" TESSIVANE_FILE_VERSION_TEXT "\"\n"
        "2: .balign 4\n"
        ".popsection\n");
#endif
