// What the host keeps for the panels and meshes it hands out during one command.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/panel.h"
#include "host/services.h"

namespace modeller {

struct MeshInfoRecord {
    LWMeshInfo table;
    uint32_t object;
    uint32_t layer;
    bool destroyed = false;
};

struct FormPanel {
    size_t record;
    std::string field;
    bool hasValue = true;
    bool destroyed = false;
};

struct ClassicControl {
    LWControl table;
    size_t record;
    int value = 0;
    int y = 0;
};

struct ClassicPanel {
    size_t record;
    std::vector<std::unique_ptr<ClassicControl>> controls;
    void *userData = nullptr;
    LWPanOpenFunc *onOpen = nullptr;
    LWPanKeyFunc *onKey = nullptr;
    bool isOpen = false;
    bool closeRequested = false;
};

}  // namespace modeller
