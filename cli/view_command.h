// `tessivane view FILE -o PAGE.html` and `tessivane run ... --view PAGE.html`: the arguments that
// ask for a page (engine/object_page.h writes it). The view subcommand itself is in subcommands.h.
#pragma once

#include <string>
#include <vector>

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

}  // namespace cli
