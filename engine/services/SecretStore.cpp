/*
 * Keeps each secret either in the desktop's service or sealed in the preferences store, and on
 * reading lets the stored entry decide where to look. OpenSecretStore resolves the folder, tries
 * the service unless the file backend was chosen, and builds the store with or without a keyring.
 * From then on the presence of `keyring` decides where Save writes, while Load can meet entries
 * left by a run of the other kind. Failures come back as messages naming the secret.
 */
#include "engine/services/SecretStore.h"

#include <cstdlib>
#include <filesystem>

#include "engine/services/SecretCipher.h"
#include "engine/services/SecretService.h"

namespace Engine {

namespace {

// The service marker "v1-service" does not match, as its third character is '-' and not ':'.
bool IsSealed(const std::string& stored) { return stored.starts_with(Secrets::kSealedPrefix); }

class ProfileSecretStore final : public SecretStore {
public:
    // `keyring` null: the profile keeps the secrets. `fallbackReason`: why the service is not used.
    ProfileSecretStore(PreferencesStore& prefs, std::string folder, std::unique_ptr<SecretServiceKeyring> keyring,
                       std::string fallbackReason)
        : prefs(prefs),
          folder(std::move(folder)),
          keyPath((std::filesystem::path(this->folder) / kKeyFileName).string()),
          keyring(std::move(keyring)),
          fallbackReason(std::move(fallbackReason)) {}

    // The entry is sorted in a fixed order: absent, marker, sealed, and whatever remains is clear
    // text. Nothing is rewritten here; `from` tells the caller whether a Save is due.
    Result<std::optional<LoadedSecret>> Load(const std::string& key) override {
        auto read = prefs.ReadString(key);
        if (!read) return Fail("the secret " + key + " cannot be read from the preferences store: " + read.error());
        if (!*read) return std::optional<LoadedSecret>();
        const std::string& stored = **read;
        if (stored == kServiceMarker) {
            // A marker without a keyring must be an error. Returning an empty result would tell
            // the caller that nothing was ever stored.
            if (!keyring) {
                return Fail("the secret " + key + " is kept by the desktop's secret service, which this run does not use (" +
                            (fallbackReason.empty() ? "VELBROOK_SECRET_STORE=file" : fallbackReason) + ")");
            }
            auto found = keyring->Find(key);
            if (!found) return Fail("the secret " + key + " cannot be read: " + found.error());
            // The marker says that a value was stored, so a missing item is a loss to report,
            // unlike an absent entry.
            if (!*found) {
                return Fail("the desktop's secret service no longer holds the secret " + key + " of the profile " + folder +
                            ", which was stored there");
            }
            return std::optional<LoadedSecret>(LoadedSecret{std::move(**found), LoadedSecret::From::Store});
        }
        if (IsSealed(stored)) {
            auto opened = OpenSealed(key, stored);
            if (!opened) return Fail(opened.error());
            // The same sealed entry counts as in place when the profile is this run's store, but
            // as due for a move when the service is. So needsSave() is false in the first case and
            // true in the second.
            auto from = keyring ? LoadedSecret::From::Profile : LoadedSecret::From::Store;
            return std::optional<LoadedSecret>(LoadedSecret{std::move(*opened), from});
        }
        return std::optional<LoadedSecret>(LoadedSecret{stored, LoadedSecret::From::Clear});
    }

    // With a keyring the service is written first and the marker second. If the service refuses,
    // the entry is untouched and an older sealed or clear copy can still be read; the other order
    // could leave a marker pointing at nothing.
    Result<void> Save(const std::string& key, const std::string& value, const std::string& description) override {
        if (keyring) {
            // With the description "account password" and the folder /home/p/game this gives
            // "Velbrook account password (profile /home/p/game)".
            const std::string label =
                "Velbrook " + (description.empty() ? key : description) + " (profile " + folder + ")";
            auto stored = keyring->Store(key, value, label);
            if (!stored) return Fail("the secret " + key + " cannot be stored: " + stored.error());
            // The marker replaces a clear or sealed copy, so the value is in the service alone.
            if (prefs.SetString(key, kServiceMarker) != WriteStatus::Ok) {
                return Fail("the secret " + key + " is in the desktop's secret service, but the profile's old copy "
                            "cannot be replaced: " + prefs.refusal());
            }
            return {};
        }
        // Only saving may create the key file. The key object lives until the end of this call and
        // is wiped when destroyed.
        auto secretKey = Secrets::ReadOrCreateKeyFile(keyPath);
        if (!secretKey) return Fail("the secret " + key + " cannot be stored: " + secretKey.error());
        // The key's name is bound into the sealed text, so OpenSealed has to pass the same name. A
        // 10-byte value becomes 12 + 10 + 16 = 38 bytes before Base64.
        auto sealed = Secrets::Seal(*secretKey, key, value);
        if (!sealed) return Fail("the secret " + key + " cannot be stored: " + sealed.error());
        if (prefs.SetString(key, *sealed) != WriteStatus::Ok) {
            return Fail("the secret " + key + " cannot be stored: " + prefs.refusal());
        }
        return {};
    }

    // The service's item goes before the entry. If its removal fails, the marker stays, so Load
    // still looks in the service and Delete can be repeated. The removal is tried whatever the
    // entry holds, which also clears an item left behind by a run that used the profile.
    Result<void> Delete(const std::string& key) override {
        if (keyring) {
            auto removed = keyring->Remove(key);
            if (!removed) return Fail("the secret " + key + " cannot be deleted: " + removed.error());
        }
        if (prefs.DeleteKey(key) != WriteStatus::Ok) {
            return Fail("the secret " + key + " cannot be deleted: " + prefs.refusal());
        }
        return {};
    }

    std::string where() const override {
        if (keyring) return "the desktop's secret service";
        if (fallbackReason.empty()) return "encrypted in the profile";
        return "encrypted in the profile (" + fallbackReason + ")";
    }

private:
    // Reads the key file afresh each time: a key file removed or replaced since the last call is
    // reported at once, and the key is in memory only for the call.
    Result<std::string> OpenSealed(const std::string& key, const std::string& stored) {
        // Reads without creating: a new random key could not open a value sealed with an earlier
        // one.
        auto secretKey = Secrets::ReadKeyFile(keyPath);
        if (!secretKey) {
            return Fail("the secret " + key + ", stored encrypted in the profile, cannot be read: " + secretKey.error());
        }
        auto opened = Secrets::Unseal(*secretKey, key, stored);
        // The cipher's error is set into the middle of the sentence, so its messages need to read
        // as what is the matter with the secret.
        if (!opened) return Fail("the secret " + key + " in the preferences store " + opened.error() + " (key file " + keyPath + ")");
        return opened;
    }

    PreferencesStore& prefs;
    // Must stay declared before `keyPath`, which is initialized from this member after the
    // parameter has been moved from.
    const std::string folder;
    const std::string keyPath;
    std::unique_ptr<SecretServiceKeyring> keyring;
    // Empty when the service is in use or was not tried; Load and where() tell the cases apart by
    // it.
    const std::string fallbackReason;
};

}  // namespace

// Unset and empty both mean auto. The comparison is exact, so "File" is rejected.
Result<SecretBackend> SecretBackendFromEnvironment() {
    const char* value = std::getenv("VELBROOK_SECRET_STORE");
    const std::string text = value != nullptr ? value : "";
    if (text.empty() || text == "auto") return SecretBackend::Auto;
    if (text == "file") return SecretBackend::File;
    if (text == "service") return SecretBackend::Service;
    return Fail("VELBROOK_SECRET_STORE=" + text + ": expected file, service or auto");
}

Result<std::unique_ptr<SecretStore>> OpenSecretStore(PreferencesStore& prefs, const std::string& profileFolder,
                                                     SecretBackend backend, SecretServiceTimeouts timeouts) {
    std::error_code ec;
    // Resolving links gives one folder one spelling, so a profile opened through a link finds the
    // same items. The error_code form reports a missing folder without throwing.
    const std::filesystem::path folder = std::filesystem::canonical(profileFolder, ec);
    if (ec) return Fail("the profile folder " + profileFolder + " cannot be found: " + ec.message());
    std::unique_ptr<SecretServiceKeyring> keyring;
    std::string fallbackReason;
    // The file backend skips this block, so it makes no D-Bus contact at all.
    if (backend != SecretBackend::File) {
        auto opened = SecretServiceKeyring::Open(folder.string(), timeouts);
        if (opened) {
            keyring = std::move(*opened);
        } else if (backend == SecretBackend::Service) {
            return Fail("no secret service to keep secrets in: " + opened.error());
        } else {
            // Under auto a failed opening is not an error; its message is kept to explain the
            // choice later.
            fallbackReason = opened.error();
        }
    }
    return std::unique_ptr<SecretStore>(
        std::make_unique<ProfileSecretStore>(prefs, folder.string(), std::move(keyring), std::move(fallbackReason)));
}

}  // namespace Engine
