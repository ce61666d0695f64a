#pragma once
// Secret strings of one profile (the backend account's password), kept out of the clear at rest.
//
// Two places keep them, chosen when the store opens:
// - the desktop's secret service (gnome-keyring, KeePassXC, ... over the session bus), one item
//   per key, told apart by the application, the profile folder's absolute path and the key, so
//   two profiles never share a secret. The preferences store then holds only a marker under the
//   key (kServiceMarker), never the value: the marker is how a later run knows that the value is
//   in the service, so that a service that stops answering gives an error, not "nothing stored".
// - otherwise the profile itself: AES-256-GCM under a 256-bit key in the file kKeyFileName of the
//   profile folder (mode 0600, outside the preferences store), the sealed value in the
//   preferences store under the key, as "v1:" + Base64(nonce | ciphertext | tag), with a fresh
//   96-bit nonce per write and the key's name as associated data (a value copied to another key
//   does not open).
//
// An earlier version kept the value in the clear in the preferences store under the same key.
// Load still reads such a value and says so (LoadedSecret::needsSave()); the caller then stores it
// again with Save(key, value), which replaces the clear copy.
//
// The preferences store's entry decides where a key's value is: absent means nothing is stored,
// the marker means the service, "v1:" the profile, anything else the clear. So a value that the
// service holds without the marker (one stored by a run whose preferences store has since been
// reset) is not returned, and Save over a marker in a run that uses the profile leaves the
// service's item behind, unused, until a run with the service stores or deletes the key again.
//
// All calls run on the main thread and block it: the profile's calls touch two local files; the
// service's calls end after SecretServiceTimeouts::call at the latest (an unlock prompt of the
// desktop that the player does not answer in time is then cancelled, and the call fails).
// The store keeps a reference to the preferences store, which must outlive it.
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Result.h"
#include "engine/services/PreferencesStore.h"

namespace Engine {

// Which place keeps the secrets. The environment variable VELBROOK_SECRET_STORE picks one for a
// run: "file" (the profile, always: tests and headless runs), "service" (the desktop's secret
// service, and opening fails when none answers), "auto" or unset (the service when one answers,
// else the profile).
enum class SecretBackend { Auto, File, Service };

// VELBROOK_SECRET_STORE read; an unknown value is an error naming the accepted ones.
Result<SecretBackend> SecretBackendFromEnvironment();

struct SecretServiceTimeouts {
    // Reaching the session bus and opening a session with the service. A bus whose socket
    // accepts and never answers would otherwise hold the start for D-Bus's 25 s.
    std::chrono::milliseconds connect{1500};
    // Each lookup, store or removal, an unlock prompt of the desktop included.
    std::chrono::milliseconds call{5000};
};

struct LoadedSecret {
    enum class From {
        Store,    // where this store keeps secrets
        Clear,    // an earlier version's copy in the clear in the preferences store
        Profile,  // encrypted in the profile, while this store keeps secrets in the service
    };
    std::string value;
    From from = From::Store;

    bool wasClear() const { return from == From::Clear; }
    // Save(key, value) moves it where this store keeps secrets and removes the old copy.
    bool needsSave() const { return from != From::Store; }
};

class SecretStore {
public:
    // The key file in the profile folder, and the preferences store's entry that says "in the
    // desktop's secret service".
    static constexpr const char* kKeyFileName = "secrets.key";
    static constexpr const char* kServiceMarker = "v1-service";

    virtual ~SecretStore() = default;

    // Empty when nothing is stored under the key. Anything that keeps a stored value from being
    // read (a preferences store that fails to read the key, a damaged or altered value, a missing
    // or foreign key file, a key file others can read, a service that does not answer or no
    // longer holds the value) is an error with a message.
    virtual Result<std::optional<LoadedSecret>> Load(const std::string& key) = 0;
    // `description` names the secret in the service's label ("account password"); the key when
    // empty. On failure the previous value stays.
    virtual Result<void> Save(const std::string& key, const std::string& value, const std::string& description = "") = 0;
    // Nothing stored is not an error.
    virtual Result<void> Delete(const std::string& key) = 0;

    // Where the values are kept, for the log: "the desktop's secret service", "encrypted in the
    // profile" (with the reason when the service was tried and did not answer).
    virtual std::string where() const = 0;
};

// `profileFolder` must exist (the preferences store's folder); it is made absolute, symbolic links
// resolved, for the service's attributes and labels. Fails when the folder is missing, or with
// SecretBackend::Service when no service answers (the message says why).
Result<std::unique_ptr<SecretStore>> OpenSecretStore(PreferencesStore& prefs, const std::string& profileFolder,
                                                     SecretBackend backend, SecretServiceTimeouts timeouts = {});

}  // namespace Engine
