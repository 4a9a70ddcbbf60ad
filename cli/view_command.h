// `tessivane view FILE -o PAGE.html` and `tessivane run ... --view PAGE.html`: the arguments that
// ask for a page and the page written from the host, for an object or for what a run did to it.
// The view subcommand itself is in subcommands.h.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "modeller/hosting/host.h"
#include "report.h"

namespace cli {

struct ViewPlan {
    std::string input;
    std::string page;
};

bool parseViewArguments(const std::vector<std::string> &args, ViewPlan &plan, std::string &error);

// Takes "OPTION VALUE" out of the arguments, up to "--"; value stays as it was when it is not there.
bool takeOptionValue(std::vector<std::string> &args, const std::string &option, std::string &value,
                     std::string &error);

// Takes "--view PAGE" out of the arguments of run; page stays empty when it is not there.
bool takeViewOption(std::vector<std::string> &args, std::string &page, std::string &error);

// A page that would replace the object file read or written is refused: a page never takes the
// place of an object. True when the page names another file; error says why not otherwise. A page
// of "-" goes to standard output and names no file.
bool pageNamesAnotherFile(const std::string &page, const std::string &object, std::string &error);

// Writes the page of the host's current object; with a report, of the run that led to it. A page of
// "-" is streamed to standardOutput. Returns false with the reason in error when the page cannot be
// written.
bool writeObjectPage(const modeller::Host &host, const RunReport *report, const std::string &page,
                     std::ostream &standardOutput, std::string &error);

}  // namespace cli
