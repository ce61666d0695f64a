// The secret store kept in the profile: what reaches the disk, the faults that must come back as
// errors rather than as "nothing stored", a value an earlier version kept in the clear, profiles
// kept apart, and the choice of place from the environment.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "engine/services/PreferencesStore.h"
#include "engine/services/SecretStore.h"
#include "tests/engine/SecretTestProfile.h"
#include "tests/engine/StoreDamage.h"

using namespace Engine;
using EngineTests::SecretTestProfile;
namespace fs = std::filesystem;

namespace {

const std::string kKey = "ACCOUNT_PASSWORD_KEY";
const std::string kSecret = "correct-horse-battery-staple-7f3a";

std::unique_ptr<SecretStore> FileStore(SecretTestProfile& profile) {
    auto store = OpenSecretStore(*profile.prefs, profile.dir, SecretBackend::File);
    EXPECT_TRUE(store) << store.error();
    return store ? std::move(*store) : nullptr;
}

std::string FileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, const std::string& bytes, fs::perms mode) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    fs::permissions(path, mode);
}

// Flips one Base64 digit of the sealed text at `at` (negative: from the end).
std::string FlipDigit(std::string sealed, long at) {
    std::size_t i = at >= 0 ? static_cast<std::size_t>(at) : sealed.size() - static_cast<std::size_t>(-at);
    sealed[i] = sealed[i] == 'A' ? 'B' : 'A';
    return sealed;
}

}  // namespace

TEST(SecretStoreFile, ValuesRoundTripAcrossReopeningAndDeleteLeavesNothing) {
    SecretTestProfile profile;
    const std::vector<std::pair<std::string, std::string>> values = {
        {"empty", ""},
        {"ascii", kSecret},
        {"utf8", "ひみつの合言葉"},
        {"nul", std::string("a\0b", 3)},
        {"long", std::string(5000, 'x')},
    };
    {
        auto store = FileStore(profile);
        ASSERT_TRUE(store);
        EXPECT_EQ(store->where(), "encrypted in the profile");
        for (const auto& [key, value] : values) ASSERT_TRUE(store->Save(key, value)) << key;
    }
    profile.Reopen();
    auto store = FileStore(profile);
    ASSERT_TRUE(store);
    for (const auto& [key, value] : values) {
        auto loaded = store->Load(key);
        ASSERT_TRUE(loaded) << key << ": " << loaded.error();
        ASSERT_TRUE(loaded->has_value()) << key;
        EXPECT_EQ((*loaded)->value, value) << key;
        EXPECT_FALSE((*loaded)->needsSave()) << key;
    }
    auto missing = store->Load("never-stored");
    ASSERT_TRUE(missing) << missing.error();
    EXPECT_FALSE(missing->has_value());

    ASSERT_TRUE(store->Delete("ascii"));
    EXPECT_EQ(profile.prefs->GetString("ascii", "gone"), "gone");
    auto deleted = store->Load("ascii");
    ASSERT_TRUE(deleted) << deleted.error();
    EXPECT_FALSE(deleted->has_value());
    EXPECT_TRUE(store->Delete("ascii")) << "deleting what is not there is no error";

    struct stat st {};
    ASSERT_EQ(::stat((fs::path(profile.dir) / SecretStore::kKeyFileName).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(st.st_size, 32);
}

// The sealed text is Base64 of random-looking bytes: neither the database, its write-ahead log,
// nor any other file of the profile may hold the secret, and two writes of one value differ (a
// fresh nonce each time: a repeated nonce under GCM gives away the XOR of two values).
TEST(SecretStoreFile, TheProfileHoldsNoClearTextAndEachWriteIsFresh) {
    SecretTestProfile profile;
    auto store = FileStore(profile);
    ASSERT_TRUE(store);
    ASSERT_TRUE(store->Save(kKey, kSecret));
    const std::string first = profile.prefs->GetString(kKey);
    ASSERT_TRUE(store->Save(kKey, kSecret));
    const std::string second = profile.prefs->GetString(kKey);
    EXPECT_TRUE(first.starts_with("v1:")) << first;
    EXPECT_NE(first, second);

    int files = 0;
    for (const auto& entry : fs::directory_iterator(profile.dir)) {
        ++files;
        EXPECT_EQ(FileBytes(entry.path()).find(kSecret), std::string::npos) << entry.path();
    }
    EXPECT_GE(files, 2) << "prefs.sqlite and the key file at least";
}

// Every fault that keeps a stored value from being read is an error that says what is wrong,
// never "nothing stored" (which would have the caller make a new account over the old one), and
// never a message that quotes the secret.
TEST(SecretStoreFile, AStoredValueThatCannotBeReadIsAnErrorNotNothing) {
    using Fault = std::function<void(SecretTestProfile&, SecretStore&, const fs::path& keyFile)>;
    auto setStored = [](std::function<std::string(std::string)> change) -> Fault {
        return [change](SecretTestProfile& p, SecretStore&, const fs::path&) {
            ASSERT_EQ(p.prefs->SetString(kKey, change(p.prefs->GetString(kKey))), WriteStatus::Ok);
        };
    };
    struct Case {
        const char* name;
        Fault fault;
        const char* says;
        bool saveRefused;  // a key file that must not be used for new values either
    };
    const Case cases[] = {
        {"nonce altered", setStored([](std::string s) { return FlipDigit(s, 3); }), "does not open", false},
        {"ciphertext altered", setStored([](std::string s) { return FlipDigit(s, 3 + 16 + 2); }), "does not open", false},
        {"tag altered", setStored([](std::string s) { return FlipDigit(s, -5); }), "does not open", false},
        {"cut short", setStored([](std::string s) { return s.substr(0, 3 + 20); }), "too short", false},
        {"not Base64", setStored([](std::string s) { return s.replace(10, 1, "*"); }), "not Base64", false},
        {"sealed under another key",
         [](SecretTestProfile& p, SecretStore& store, const fs::path&) {
             ASSERT_TRUE(store.Save("OTHER_KEY", kSecret));
             ASSERT_EQ(p.prefs->SetString(kKey, p.prefs->GetString("OTHER_KEY")), WriteStatus::Ok);
         },
         "does not open", false},
        {"key file replaced",
         [](SecretTestProfile&, SecretStore&, const fs::path& keyFile) {
             WriteFile(keyFile, std::string(32, '\x5a'), fs::perms::owner_read | fs::perms::owner_write);
         },
         "does not open", false},
        {"key file missing", [](SecretTestProfile&, SecretStore&, const fs::path& keyFile) { fs::remove(keyFile); },
         "is missing", false},
        {"key file readable by others",
         [](SecretTestProfile&, SecretStore&, const fs::path& keyFile) {
             fs::permissions(keyFile, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                          fs::perms::others_read);
         },
         "mode 0644", true},
        {"key file writable by the group",
         [](SecretTestProfile&, SecretStore&, const fs::path& keyFile) {
             fs::permissions(keyFile, fs::perms::group_write, fs::perm_options::add);
         },
         "mode 0620", true},
        {"key file a symbolic link",
         [](SecretTestProfile&, SecretStore&, const fs::path& keyFile) {
             fs::rename(keyFile, keyFile.string() + ".real");
             fs::create_symlink(keyFile.string() + ".real", keyFile);
         },
         "symbolic link", true},
        {"key file cut short",
         [](SecretTestProfile&, SecretStore&, const fs::path& keyFile) { fs::resize_file(keyFile, 16); },
         "16 bytes, 32 expected", true},
        {"kept by the secret service",
         setStored([](std::string) { return std::string(SecretStore::kServiceMarker); }), "secret service", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SecretTestProfile profile;
        auto store = FileStore(profile);
        ASSERT_TRUE(store);
        ASSERT_TRUE(store->Save(kKey, kSecret));
        const fs::path keyFile = fs::path(profile.dir) / SecretStore::kKeyFileName;
        c.fault(profile, *store, keyFile);
        const bool keyFileWasThere = fs::exists(fs::symlink_status(keyFile));

        auto loaded = store->Load(kKey);
        if (loaded) {
            ADD_FAILURE() << "read as " << (loaded->has_value() ? "a value" : "nothing");
            continue;
        }
        EXPECT_NE(loaded.error().find(c.says), std::string::npos) << loaded.error();
        EXPECT_NE(loaded.error().find(kKey), std::string::npos) << loaded.error();
        EXPECT_EQ(loaded.error().find(kSecret), std::string::npos) << loaded.error();
        EXPECT_EQ(fs::exists(fs::symlink_status(keyFile)), keyFileWasThere) << "a read creates no key file";

        const std::string before = profile.prefs->GetString(kKey);
        auto saved = store->Save(kKey, "new");
        EXPECT_EQ(!saved, c.saveRefused) << (saved ? "" : saved.error());
        if (c.saveRefused) {
            EXPECT_EQ(profile.prefs->GetString(kKey), before) << "a refused write keeps the old value";
        }
    }
}

// A preferences store that cannot read the key fails the load: "nothing stored" would have the
// caller make a new account, whose password the held-back store would then refuse to keep.
TEST(SecretStoreFile, APreferencesStoreThatCannotBeReadIsAnErrorNotNothing) {
    SecretTestProfile profile;
    {
        auto store = FileStore(profile);
        ASSERT_TRUE(store);
        ASSERT_TRUE(store->Save(kKey, kSecret));
    }
    profile.prefs.reset();
    StoreDamage::DamagePageOf(fs::path(profile.dir) / "prefs.sqlite", "prefs");
    profile.Reopen();
    ASSERT_TRUE(profile.prefs);
    auto store = FileStore(profile);
    ASSERT_TRUE(store);
    auto loaded = store->Load(kKey);
    ASSERT_FALSE(loaded) << "read as " << (loaded->has_value() ? "a value" : "nothing");
    EXPECT_NE(loaded.error().find("cannot be read from the preferences store"), std::string::npos) << loaded.error();
}

// An earlier version kept the password in the clear under the same key. It is still read, said
// to be clear, and a Save puts it under protection in place of the clear copy.
TEST(SecretStoreFile, AClearValueOfAnEarlierVersionIsReadFlaggedAndReplacedBySave) {
    SecretTestProfile profile;
    ASSERT_EQ(profile.prefs->SetString(kKey, kSecret), WriteStatus::Ok);
    auto store = FileStore(profile);
    ASSERT_TRUE(store);
    auto loaded = store->Load(kKey);
    ASSERT_TRUE(loaded) << loaded.error();
    ASSERT_TRUE(loaded->has_value());
    EXPECT_EQ((*loaded)->value, kSecret);
    EXPECT_TRUE((*loaded)->wasClear());
    EXPECT_TRUE((*loaded)->needsSave());

    ASSERT_TRUE(store->Save(kKey, (*loaded)->value));
    EXPECT_TRUE(profile.prefs->GetString(kKey).starts_with("v1:"));
    auto again = store->Load(kKey);
    ASSERT_TRUE(again) << again.error();
    ASSERT_TRUE(again->has_value());
    EXPECT_EQ((*again)->value, kSecret);
    EXPECT_FALSE((*again)->needsSave());
}

// Each profile has its own key: one profile's sealed value does not open in another, even
// under the same key name, and each reads back its own value.
TEST(SecretStoreFile, TwoProfilesKeepSeparateKeys) {
    SecretTestProfile a, b;
    auto storeA = FileStore(a);
    auto storeB = FileStore(b);
    ASSERT_TRUE(storeA && storeB);
    ASSERT_TRUE(storeA->Save(kKey, "secret of a"));
    ASSERT_TRUE(storeB->Save(kKey, "secret of b"));
    EXPECT_NE(FileBytes(fs::path(a.dir) / SecretStore::kKeyFileName), FileBytes(fs::path(b.dir) / SecretStore::kKeyFileName));
    auto loadedA = storeA->Load(kKey);
    auto loadedB = storeB->Load(kKey);
    ASSERT_TRUE(loadedA && loadedB);
    EXPECT_EQ((*loadedA)->value, "secret of a");
    EXPECT_EQ((*loadedB)->value, "secret of b");

    ASSERT_EQ(b.prefs->SetString(kKey, a.prefs->GetString(kKey)), WriteStatus::Ok);
    auto moved = storeB->Load(kKey);
    ASSERT_FALSE(moved);
    EXPECT_NE(moved.error().find("does not open"), std::string::npos) << moved.error();
}

TEST(SecretStoreFile, AMissingProfileFolderIsAnError) {
    auto prefs = NewMemoryPreferences();
    auto store = OpenSecretStore(*prefs, "/nonexistent/velbrook-profile", SecretBackend::File);
    ASSERT_FALSE(store);
    EXPECT_NE(store.error().find("/nonexistent/velbrook-profile"), std::string::npos) << store.error();
}

TEST(SecretStoreChoice, TheEnvironmentPicksThePlace) {
    struct Case {
        const char* value;  // null: unset
        std::optional<SecretBackend> backend;
    };
    const Case cases[] = {
        {nullptr, SecretBackend::Auto}, {"", SecretBackend::Auto},        {"auto", SecretBackend::Auto},
        {"file", SecretBackend::File},  {"service", SecretBackend::Service}, {"File", std::nullopt},
        {"keyring", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        if (c.value) {
            ::setenv("VELBROOK_SECRET_STORE", c.value, 1);
        } else {
            ::unsetenv("VELBROOK_SECRET_STORE");
        }
        auto backend = SecretBackendFromEnvironment();
        ASSERT_EQ(backend.ok(), c.backend.has_value()) << (backend ? "" : backend.error());
        if (backend) {
            EXPECT_EQ(*backend, *c.backend);
        } else {
            EXPECT_NE(backend.error().find("expected file, service or auto"), std::string::npos) << backend.error();
        }
    }
    ::unsetenv("VELBROOK_SECRET_STORE");
}
