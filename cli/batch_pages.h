// The pages of a batch: `run A.lwo B.lwo ... --view-dir PAGES` writes the page of each file's run
// to PAGES under the file's name, and PAGES/index.html, which lists every file with its status, the
// outcome of each of its steps and a link to its page. Each file's child process writes its page
// and its row of the index; the batch puts the rows together in the order the files were given.
#pragma once

#include <string>
#include <vector>

#include "engine/report.h"

namespace cli {

// The page of each input in the pages' folder: the input's folders kept from base, as --out-dir
// keeps them, and ".html" after its name. False with the reason for an input outside base, and for
// two pages, or a page and the index, that would be one file on a system that ignores case too.
bool namePages(const std::string &folder, const std::string &base, const std::vector<std::string> &inputs,
               std::vector<std::string> &pages, std::string &error);

// The index of the pages in folder.
std::string indexPath(const std::string &folder);

// The link from the index to a page below its folder: a relative URL, "./" and the page's path from
// the folder with each of its names percent-encoded, so that no part of a name can be read as a
// scheme, a query, a fragment or an escape.
std::string pageLink(const std::string &folder, const std::string &page);

// Where a file's child leaves its row of the index, beside the page, until the batch takes it.
std::string indexRowPath(const std::string &page);

// The row of the index for a file's run; link is its page's (pageLink), empty when none was written.
std::string indexRow(const engine::RunReport &report, const std::string &link);

// The row of a file whose child ended without one.
std::string failedIndexRow(const std::string &input, int status, const std::string &error);

// Writes a text to a file as an OutputFile does, whole or not at all; false with the reason in error.
bool writeTextFile(const std::string &path, const std::string &text, std::string &error);

// Takes the row a child left at path, removing the file; empty when there is none.
std::string takeIndexRow(const std::string &path);

// Writes folder/index.html from the rows, in order.
bool writeBatchIndex(const std::string &folder, const std::vector<std::string> &rows, std::string &error);

}  // namespace cli
