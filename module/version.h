/* The module's version, as its version record (Windows) and its version note (Linux) give it. */
#pragma once

#define TESSIVANE_FILE_VERSION 0, 1, 5, 0
#define TESSIVANE_FILE_VERSION_TEXT "0.1.5.0"
#define TESSIVANE_PRODUCT_VERSION 1, 0, 0, 0
#define TESSIVANE_PRODUCT_VERSION_TEXT "1.0.0.0"
