/*
 * Picks the base folder from two environment variables in order of preference and appends the
 * game's and the profile's names. It only builds the path and creates nothing.
 */
#include "engine/services/ProfileFolder.h"

#include <cstdlib>

namespace Engine {
namespace {
// An absolute path from the environment, or empty.
std::string Absolute(const char* variable) {
    const char* value = std::getenv(variable);
    if (!value || value[0] != '/') return {};
    std::string path = value;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}
}  // namespace

Result<std::string> DefaultProfileFolder(const std::string& profile) {
    std::string base = Absolute("XDG_DATA_HOME");
    if (base.empty()) {
        const std::string home = Absolute("HOME");
        if (home.empty()) {
            const char* set = std::getenv("HOME");
            return Fail(std::string(set && *set ? "HOME is not an absolute path" : "HOME is not set") +
                        " and XDG_DATA_HOME names no absolute folder: give the profile folder with --data-dir");
        }
        // "/" is the one base that can still end in a slash, so it is emptied before joining: "/"
        // gives "/.local/share".
        base = (home == "/" ? "" : home) + "/.local/share";
    }
    return (base == "/" ? "" : base) + "/velbrook/" + profile;
}

}  // namespace Engine
