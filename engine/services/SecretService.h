#pragma once
// The desktop's secret service (the freedesktop Secret Service over the session bus, through
// libsecret), as SecretStore uses it: one item per key of one profile, in the default collection.
//
// Every call runs libsecret's asynchronous form on a main context of its own and cancels it when
// its time is up, so none blocks longer than its time-out (plus the moment a cancelled call takes
// to end). The session bus connection's exit-on-close is turned off: a bus that goes away makes
// the calls fail instead of ending the game.
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Result.h"
#include "engine/services/SecretStore.h"

namespace Engine {

class SecretServiceKeyring {
public:
    // Items carry the attributes application = "velbrook", profile = `profileFolder` (absolute) and
    // key. Fails, without touching D-Bus, when there is no session bus: DBUS_SESSION_BUS_ADDRESS
    // unset or empty and no socket of this user at $XDG_RUNTIME_DIR/bus (D-Bus would otherwise try
    // to start a bus of its own); and fails when the bus or the service does not answer in time.
    static Result<std::unique_ptr<SecretServiceKeyring>> Open(const std::string& profileFolder,
                                                              SecretServiceTimeouts timeouts);
    ~SecretServiceKeyring();

    // Empty when the service holds no item for the key.
    Result<std::optional<std::string>> Find(const std::string& key);
    // Replaces the key's item, if any.
    Result<void> Store(const std::string& key, const std::string& value, const std::string& label);
    // No item is not an error.
    Result<void> Remove(const std::string& key);

    struct Impl;

private:
    explicit SecretServiceKeyring(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl;
};

}  // namespace Engine
