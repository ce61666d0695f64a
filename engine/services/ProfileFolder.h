#pragma once
// Where a player's profile lives on this machine.
#include <string>

#include "engine/core/Result.h"

namespace Engine {

// $XDG_DATA_HOME/velbrook/<profile>, or $HOME/.local/share/velbrook/<profile> when XDG_DATA_HOME
// is unset, empty or relative (the XDG rule: a relative path there is invalid and is ignored).
// Fails, with a message that suggests --data-dir, when neither gives an absolute base: a profile
// under whatever the current folder happens to be would be lost on the next start elsewhere.
// The result has no trailing slash.
Result<std::string> DefaultProfileFolder(const std::string& profile = "default");

}  // namespace Engine
