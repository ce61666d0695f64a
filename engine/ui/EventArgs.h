#pragma once
// The empty base of event-argument records.
namespace Engine {

struct EventArgs {
    virtual ~EventArgs() = default;
};

}  // namespace Engine
