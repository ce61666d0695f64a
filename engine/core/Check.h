#pragma once
// An always-on check of an internal invariant, kept in the optimised build as well: a broken
// invariant means the state is already wrong, and going on would only spread the damage (or
// write it into the save). Use it for cheap conditions that no input can make false; bad input
// at a public boundary is refused with a message instead.
//
// VELBROOK_CHECK(cond, msg): when cond is false, logs "check failed: <cond>: <msg> (<file>:<line>)"
// at error level, writes the same line to stderr (the log may have no sink yet) and aborts.
// `msg` is anything a std::string_view accepts; it is evaluated only when the check fails.
#include <string_view>

namespace Engine {

[[noreturn]] void CheckFailed(const char* condition, std::string_view message, const char* file, int line);

}  // namespace Engine

#define VELBROOK_CHECK(cond, msg)                                              \
    do {                                                                       \
        if (!(cond)) [[unlikely]]                                              \
            ::Engine::CheckFailed(#cond, (msg), __FILE__, __LINE__);           \
    } while (false)
