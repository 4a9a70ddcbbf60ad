// `tessivane view`: one HTML page that shows an object in 3D. three.js, the page's style and script
// and the object's data are all inside it, so that it opens in a browser with no other file and no
// network. The mesh and its values travel as binary arrays (base64), so that large objects load.
// The page of a run also carries what each step changed, element by element, with the values
// before and after, so that the page can show the object as it was before every step.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "modeller/host.h"
#include "modeller/lwo2.h"

namespace viewer {

struct PageStep {
    std::string step;                               // as given: Name or Name=ARG
    std::span<const modeller::EditChange> changes;  // with their elements listed
};

// The page of an object as the scene holds it now; the steps, when given, led there from the object
// as it was read.
std::string viewPage(const modeller::Scene &scene, uint32_t object, std::span<const PageStep> steps = {});

// Writes the page through a temporary file renamed into place, like an object file.
bool writeViewPage(const modeller::Scene &scene, uint32_t object, std::span<const PageStep> steps,
                   const std::string &path, modeller::Lwo2Error &error);

}  // namespace viewer
