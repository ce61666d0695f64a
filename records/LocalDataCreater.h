#pragma once
// Keeps one record graph as an encrypted text value under a key of the preferences store.
//
// Stored value = Base64( AES-128-CBC/PKCS#7( whole serialiser buffer ) ), with key and IV the
// first and next 16 bytes of one PBKDF2-HMAC-SHA1 stream over the password and salt texts.
// Every stage is part of the stored format: a record written by one build must be readable by
// the next, and by any program that reads it with the .NET binary serializer.
//
// NOTE: the key, the IV and the password are fixed per installation and there is no MAC: the
// encryption hides the record from casual editing, it does not protect it. Changing any of it
// makes every stored record unreadable.
//
// Callers create a store object for each read or write and drop it afterwards; every call
// derives the key anew (no caching), runs on the calling thread and completes before returning.
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "records/RecordFormat.h"
#include "engine/core/Result.h"
#include "engine/services/PreferencesStore.h"

namespace Velbrook {

// A stored value that is there but cannot be read: not Base64, not decryptable, not a graph of
// the expected record.
class LoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The store itself could not be read (a damaged page, an unreadable or locked file): the stored
// value is unknown, and may well be intact.
class StoreReadError : public LoadError {
public:
    using LoadError::LoadError;
};

class LocalDataCreater {
public:
    struct Settings {
        std::string password = "_tulip_lamp_3927_";
        std::string salt = "_fern_oak_moss_";  // used as its UTF-8 bytes
        int iterations = 1000;
    };

    explicit LocalDataCreater(Engine::PreferencesStore& store);
    LocalDataCreater(Engine::PreferencesStore& store, Settings settings);
    ~LocalDataCreater();
    LocalDataCreater(const LocalDataCreater&) = delete;
    LocalDataCreater& operator=(const LocalDataCreater&) = delete;

    // Writes the graph rooted at `data` under `key`. False when the store refused the write
    // (the earlier value then stays); true when the value was handed to it.
    template <class T>
    bool Save(const std::string& key, const T& data) {
        return Store(key, Encode(RecordFormat::Serialize(data).whole));
    }

    // The graph under `key`; null when the key holds nothing or the empty text.
    // Throws StoreReadError when the store cannot be read, and LoadError when the value is
    // damaged, foreign, undecryptable or not a T.
    template <class T>
    std::shared_ptr<T> Load(const std::string& key) {
        auto stored = store.ReadString(key);
        if (!stored) throw StoreReadError(stored.error());
        auto r = FromStored<T>(stored->value_or(""));
        if (!r) throw LoadError(r.error());
        return std::move(r.value());
    }
    // As Load, with either failure as a value.
    template <class T>
    Engine::Result<std::shared_ptr<T>> TryLoad(const std::string& key) {
        auto stored = store.ReadString(key);
        if (!stored) return Engine::Fail(stored.error());
        return FromStored<T>(stored->value_or(""));
    }
    // The graph held by a stored text; null for the empty text.
    template <class T>
    Engine::Result<std::shared_ptr<T>> FromStored(std::string_view text) {
        if (text.empty()) return std::shared_ptr<T>();
        auto plain = Decode(text);
        if (!plain) return Engine::Fail(plain.error());
        if (plain->empty()) return Engine::Fail("the value decrypts to nothing");
        return RecordFormat::Deserialize<T>(*plain);
    }

    void Delete(const std::string& key);

    // The stages, for the tool and the benchmarks.
    // Key set-up: derives the key and IV from the settings (run by every Encryptor/Decryptore).
    void SetUp();
    std::vector<uint8_t> Encryptor(std::span<const uint8_t> plaintext);
    Engine::Result<std::vector<uint8_t>> Decryptore(std::span<const uint8_t> ciphertext);
    // Plaintext -> stored text (encrypt + Base64), and back (Base64 + decrypt).
    std::string Encode(std::span<const uint8_t> plaintext);
    Engine::Result<std::vector<uint8_t>> Decode(std::string_view stored);
    // False when the store refused the write.
    bool Store(const std::string& key, const std::string& value);

    static std::string ToBase64(std::span<const uint8_t> bytes);
    // Standard alphabet with "=" padding; white space is skipped, as the platform decoder does.
    static Engine::Result<std::vector<uint8_t>> FromBase64(std::string_view text);

private:
    // Decrypts `bytes` where they lie (sets the key up first), leaving the plaintext.
    Engine::Result<void> DecryptInPlace(std::vector<uint8_t>& bytes);

    Engine::PreferencesStore& store;
    Settings settings;
    struct Cipher;
    std::unique_ptr<Cipher> cipher;  // the AES cipher object, with the key and IV of the last SetUp
};

}  // namespace Velbrook
