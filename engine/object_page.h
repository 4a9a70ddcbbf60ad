// The page of an object (the viewer's), written from the host: of the object alone, or of a run
// with the steps that led to it.
#pragma once

#include <ostream>
#include <string>

#include "modeller/hosting/host.h"
#include "report.h"

namespace engine {

// A page that would replace the object file read or written is refused: a page never takes the
// place of an object. True when the page names another file; error says why not otherwise. A page
// of "-" goes to standard output and names no file.
bool pageNamesAnotherFile(const std::string &page, const std::string &object, std::string &error);

// Writes the page of the host's current object; with a report, of the run that led to it. A page of
// "-" is streamed to standardOutput. Returns false with the reason in error when the page cannot be
// written.
bool writeObjectPage(const modeller::Host &host, const RunReport *report, const std::string &page,
                     std::ostream &standardOutput, std::string &error);

}  // namespace engine
