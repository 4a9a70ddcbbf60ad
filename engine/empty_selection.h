// A selection that selected nothing: a --select that matched no element of the foreground layers,
// or a command that ran with nothing selected because no --select came before it. In a batch
// such a run changes nothing without a word, so the report names it, with the values a tag
// selector could have named.
#pragma once

#include <string>
#include <vector>

#include "modeller/scene/scene.h"
#include "selection.h"

namespace engine {

struct EmptySelection {
    std::string selector;             // the --select as given; empty when the command had none before it
    std::string command;              // the command step that ran with nothing selected; empty for a --select
    std::string tagType;              // SURF or PART when the selector named a tag value
    std::vector<std::string> values;  // the values of that tag on the foreground layers, in the order held
    std::string nearest;              // the value closest to the name given, when one is close
    bool allowed = false;             // --allow-empty: the run went on
    size_t beforeStep = 0;            // the number of command steps reported before it
};

// What a --select that matched nothing could have named.
EmptySelection emptySelection(modeller::Scene &scene, uint32_t object, const Selector &selector,
                              const std::string &given);

// One line: `--select pol:surf=moss selected nothing: ...`.
std::string emptySelectionText(const EmptySelection &empty);

}  // namespace engine
