/* The test build of the module takes its memory from an allocator that the tests install, so
   that they can count blocks and make allocations fail. The shipped module has none of this. */
#ifndef TESSIVANE_TEST_ALLOCATOR_H
#define TESSIVANE_TEST_ALLOCATOR_H

#include <stddef.h>

typedef struct st_TestAllocator {
    void *(*allocate)(void *context, size_t bytes, size_t alignment);
    void (*release)(void *context, void *block);
    void *context;
} TestAllocator;

/* Exported by the test build only; null restores the C heap. */
#define TEST_ALLOCATOR_SYMBOL "tessivaneInstallTestAllocator"
typedef void InstallTestAllocatorFunc(const TestAllocator *allocator);

#endif
