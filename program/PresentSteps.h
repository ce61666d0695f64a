#pragma once
// The scenario step that shows the received presents (docs/scenarios.md), as a function of the
// runtime, for the scenario runner and the tests alike.
#include <string>

#include "engine/core/Runtime.h"

namespace Velbrook::Cli {

// {"presents":[{"DecoId":3,"PlayerName":"...","Message":"...","ReadCount":0,"Read":0,
// "pos":[x,y,z],"label":true},...]}: the presents of the scene's PresentManager in placement
// order, each with whether its name tag shows; {"presents":null} without a PresentManager.
std::string DumpPresents(const Engine::Runtime& rt);

}  // namespace Velbrook::Cli
