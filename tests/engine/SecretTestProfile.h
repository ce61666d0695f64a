/*
 * Gives a test its own folder under the system's temporary directory, emptied before use and
 * deleted at the end, with a SQLite preferences store open in it that can be closed and reopened
 * to see what lasted.
 */
#pragma once
// A throw-away profile folder with its preferences store, for the secret store's tests.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/services/PreferencesStore.h"

namespace EngineTests {

struct SecretTestProfile {
    std::string dir;
    std::unique_ptr<Engine::PreferencesStore> prefs;

    SecretTestProfile() {
        static std::atomic<int> count{0};
        dir = (std::filesystem::temp_directory_path() /
               ("velbrook-secret-" + std::to_string(::getpid()) + "-" + std::to_string(count++)))
                  .string();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        Reopen();
    }
    ~SecretTestProfile() {
        prefs.reset();
        std::filesystem::remove_all(dir);
    }
    SecretTestProfile(const SecretTestProfile&) = delete;
    SecretTestProfile& operator=(const SecretTestProfile&) = delete;

    void Reopen() {
        // The old store goes before the new one opens, so the two never hold the folder together;
        // after a failed open prefs stays null.
        prefs.reset();
        auto opened = Engine::OpenSqlitePreferences(dir);
        EXPECT_TRUE(opened) << opened.error();
        if (opened) prefs = std::move(*opened);
    }
};

}  // namespace EngineTests
