// `tessivane view`: one HTML page that shows an object in 3D. three.js, the page's style and script
// and the object's data are all inside it, so that it opens in a browser with no other file and no
// network. The mesh and its values travel as binary arrays (base64), so that large objects load.
// The page of a run also carries what each step changed, element by element, with the values
// before and after, so that the page can show the object as it was before every step.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "modeller/hosting/host.h"
#include "modeller/io/byte_sink.h"
#include "modeller/io/output_file.h"
#include "step_record.h"

namespace viewer {

struct PageStep {
    std::string step;                               // as given: Name or Name=ARG
    std::span<const modeller::EditChange> changes;  // with their elements listed
    StepOutcome outcome;     // its result, failure, status and messages, as the report gives them
    bool keptGoing = false;  // it failed and the run went on (--keep-going)
};

// The text with HTML's own characters (& < > ") escaped.
std::string htmlEscaped(std::string_view text);

// Streams the page of an object as the scene holds it now to the sink; the steps, when given, led
// there from the object as it was read. False when the sink failed.
bool writeViewPage(const modeller::Scene &scene, uint32_t object, std::span<const PageStep> steps,
                   modeller::ByteSink &sink);

// Writes the page as an OutputFile, like an object file: an existing page is replaced only by a
// complete one.
bool writeViewPage(const modeller::Scene &scene, uint32_t object, std::span<const PageStep> steps,
                   const std::string &path, modeller::OutputError &error);

}  // namespace viewer
