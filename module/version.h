/* The module's version, as its version record (Windows) and its version note (Linux) give it: its
   own file version, and the product's version from the build (generated/product_version.h). */
#pragma once

#include "product_version.h"

#define TESSIVANE_FILE_VERSION 0, 1, 5, 0
#define TESSIVANE_FILE_VERSION_TEXT "0.1.5.0"
