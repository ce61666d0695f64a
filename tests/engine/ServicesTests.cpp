// Device services: the preferences store's durability and refusals, the clocks, random numbers
// and UUIDs.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <thread>

#include <sqlite3.h>

#include "engine/services/Clock.h"
#include "engine/services/MainThreadQueue.h"
#include "engine/services/PreferencesStore.h"
#include "engine/services/Random.h"
#include "tests/engine/StoreDamage.h"

using namespace Engine;

namespace {
std::string TempDir() {
    auto dir = std::filesystem::temp_directory_path() / ("velbrook-prefs-" + std::to_string(::getpid()) + "-" +
                                                         std::to_string(std::rand()));
    std::filesystem::create_directories(dir);
    return dir.string();
}
}  // namespace

TEST(Preferences, ValuesSurviveReopeningAndDefaultsCoverMissingKeys) {
    std::string dir = TempDir();
    {
        auto prefs = OpenSqlitePreferences(dir);
        ASSERT_TRUE(prefs) << prefs.error();
        EXPECT_EQ((*prefs)->GetString("missing", "fallback"), "fallback");
        EXPECT_EQ((*prefs)->GetInt("missing", 42), 42);
        EXPECT_EQ((*prefs)->ReadString("name").value(), std::nullopt);
        EXPECT_EQ((*prefs)->SetString("name", "なまえ\n'; DROP TABLE prefs; --"), WriteStatus::Ok);
        EXPECT_EQ((*prefs)->SetInt("count", -7), WriteStatus::Ok);
        EXPECT_EQ((*prefs)->SetString("gone", "x"), WriteStatus::Ok);
        EXPECT_EQ((*prefs)->DeleteKey("gone"), WriteStatus::Ok);
    }
    auto prefs = OpenSqlitePreferences(dir);
    ASSERT_TRUE(prefs);
    EXPECT_EQ((*prefs)->GetString("name"), "なまえ\n'; DROP TABLE prefs; --");
    EXPECT_EQ((*prefs)->GetInt("count"), -7);
    EXPECT_EQ((*prefs)->ReadString("gone").value(), std::nullopt);
    EXPECT_EQ((*prefs)->ReadInt("gone").value(), std::nullopt);
    // A key holds one kind of value: an integer written over a string replaces it.
    EXPECT_EQ((*prefs)->SetInt("name", 3), WriteStatus::Ok);
    EXPECT_EQ((*prefs)->ReadString("name").value(), std::nullopt) << "no string under a key that holds an integer";
    EXPECT_EQ((*prefs)->ReadInt("name").value(), 3);
    std::filesystem::remove_all(dir);
}

TEST(Preferences, AWriteTheDatabaseRefusesIsReportedAndKeepsTheOldValue) {
    std::string dir = TempDir();
    auto prefs = OpenSqlitePreferences(dir);
    ASSERT_TRUE(prefs);
    ASSERT_EQ((*prefs)->SetString("savedata", "old"), WriteStatus::Ok);
    // A second connection holds the write lock, as another process would: the write must come
    // back refused (after the busy timeout), not as a silent success.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((dir + "/prefs.sqlite").c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ((*prefs)->SetString("savedata", "new"), WriteStatus::Refused);
    EXPECT_FALSE((*prefs)->refusal().empty());
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ((*prefs)->GetString("savedata"), "old");
    std::filesystem::remove_all(dir);
}

// Guards the listing the scenario dump relies on: a key missed, listed twice after a change of
// kind, kept after deletion or reported with the wrong kind; and the two stores listing in
// different orders (a lowercase key, an uppercase one and a byte above ASCII sort as bytes).
TEST(Preferences, KeysListEveryKeyOnceInByteOrderWithTheKindItHolds) {
    std::string dir = TempDir();
    auto sqlite = OpenSqlitePreferences(dir);
    ASSERT_TRUE(sqlite) << sqlite.error();
    struct Store {
        const char* name;
        PreferencesStore* store;
    };
    std::unique_ptr<PreferencesStore> memory = NewMemoryPreferences();
    for (const Store& s : {Store{"sqlite", sqlite->get()}, Store{"memory", memory.get()}}) {
        SCOPED_TRACE(s.name);
        EXPECT_TRUE(s.store->ReadKeys().value().empty());
        ASSERT_EQ(s.store->SetString("savedata", "AAAA"), WriteStatus::Ok);
        ASSERT_EQ(s.store->SetInt("TUTORIAL_KEY", 1), WriteStatus::Ok);
        ASSERT_EQ(s.store->SetString("\xc3\xa9t\xc3\xa9", "summer"), WriteStatus::Ok);
        ASSERT_EQ(s.store->SetString("PLAYER_NAME_KEY", "Mira"), WriteStatus::Ok);
        ASSERT_EQ(s.store->SetInt("PLAYER_NAME_KEY", 5), WriteStatus::Ok);  // now an integer
        ASSERT_EQ(s.store->SetString("TUTORIAL_KEY", "done"), WriteStatus::Ok);  // now a string
        ASSERT_EQ(s.store->SetInt("gone", 2), WriteStatus::Ok);
        ASSERT_EQ(s.store->DeleteKey("gone"), WriteStatus::Ok);
        using K = PreferenceKey::Kind;
        const std::vector<PreferenceKey> expected{{"PLAYER_NAME_KEY", K::Int},
                                                  {"TUTORIAL_KEY", K::String},
                                                  {"savedata", K::String},
                                                  {"\xc3\xa9t\xc3\xa9", K::String}};
        EXPECT_EQ(s.store->ReadKeys().value(), expected);
    }
    std::filesystem::remove_all(dir);
}

namespace {
// A profile as the game leaves it: a save, a name and a flag, the database closed.
std::string StoreWithValues() {
    std::string dir = TempDir();
    auto prefs = OpenSqlitePreferences(dir);
    EXPECT_TRUE(prefs) << prefs.error();
    EXPECT_EQ((*prefs)->SetString("savedata", std::string(10000, 'A')), WriteStatus::Ok);  // over three pages
    EXPECT_EQ((*prefs)->SetString("PLAYER_NAME_KEY", "Mira"), WriteStatus::Ok);
    EXPECT_EQ((*prefs)->SetInt("TUTORIAL_KEY", 1), WriteStatus::Ok);
    return dir;
}
}  // namespace

// Guards the fault of a damaged store read as an empty one: the game then started a fresh record
// and velbrook-save printed an empty backup. A read that fails says so, with SQLite's reason, on
// both stores; it is never "no value"; and from then on the store writes nothing, not even to the
// rows it can still read, so the file a player could still mend stays byte for byte as it was.
TEST(Preferences, AFailedReadIsNeverNoValueAndHoldsEveryWriteBack) {
    struct Case {
        const char* what;
        const char* object;  // null: the store left whole
        const char* kind;
        bool rowsReadable;   // the rows' own page is whole: the name and the list of keys read
    };
    for (const Case& c : {Case{"the table's page", "prefs", "leaf", false},
                          Case{"the key index's page", "sqlite_autoindex_prefs_1", "leaf", false},
                          Case{"the link between the save's continuation pages", "prefs", "overflow", true},
                          Case{"a whole store", nullptr, nullptr, true}}) {
        SCOPED_TRACE(c.what);
        const std::string dir = StoreWithValues();
        const std::filesystem::path file = std::filesystem::path(dir) / "prefs.sqlite";
        if (c.object) StoreDamage::DamagePageOf(file, c.object, c.kind);
        const std::string before = StoreDamage::Bytes(file);

        auto reader = OpenSqlitePreferencesReadOnly(dir);
        ASSERT_TRUE(reader) << reader.error();
        auto prefs = OpenSqlitePreferences(dir);
        ASSERT_TRUE(prefs) << prefs.error() << ": page 1 is whole, the file opens";
        // The writer last: its first failed read is the one that holds its writes back.
        for (PreferencesStore* store : {reader->get(), prefs->get()}) {
            auto name = store->ReadString("PLAYER_NAME_KEY");
            ASSERT_EQ(name.ok(), c.rowsReadable);
            if (name) {
                EXPECT_EQ(*name, "Mira");
            }
            auto save = store->ReadString("savedata");
            auto keys = store->ReadKeys();
            if (!c.object) {
                ASSERT_TRUE(save && keys);
                EXPECT_EQ(save->value_or("").size(), 10000u);
                EXPECT_EQ(keys->size(), 3u);
                EXPECT_EQ(store->ReadInt("TUTORIAL_KEY").value(), 1);
                continue;
            }
            ASSERT_FALSE(save);
            EXPECT_EQ(save.error(), "cannot read " + file.string() + ": database disk image is malformed");
            ASSERT_EQ(keys.ok(), c.rowsReadable);
            if (!keys) {
                EXPECT_EQ(keys.error(), save.error());
            }
            EXPECT_EQ(store->GetString("savedata", "fallback"), "fallback");
        }
        // A read with no value holds nothing back; a failed one holds back every kind of write,
        // to any key.
        const WriteStatus expected = c.object ? WriteStatus::Refused : WriteStatus::Ok;
        EXPECT_EQ((*prefs)->SetString("PLAYER_NAME_KEY", "Noa"), expected);
        EXPECT_EQ((*prefs)->SetInt("TUTORIAL_KEY", 0), expected);
        EXPECT_EQ((*prefs)->SetString("new key", "x"), expected);
        EXPECT_EQ((*prefs)->DeleteKey("savedata"), expected);
        if (c.object) {
            EXPECT_EQ((*prefs)->refusal(), "writes are held back since a read failed (cannot read " + file.string() +
                                               ": database disk image is malformed)");
            prefs->reset();
            reader->reset();
            EXPECT_EQ(StoreDamage::Bytes(file), before) << "nothing written over the damaged file";
        }
        std::filesystem::remove_all(dir);
    }
}

// A prefs.sqlite whose first page is damaged is no database: both stores refuse to open it.
TEST(Preferences, AFileThatIsNoDatabaseDoesNotOpen) {
    const std::string dir = StoreWithValues();
    const std::filesystem::path file = std::filesystem::path(dir) / "prefs.sqlite";
    {
        std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
        f.write("not a database at all", 21);
    }
    for (auto open : {&OpenSqlitePreferences, &OpenSqlitePreferencesReadOnly}) {
        auto opened = open(dir);
        ASSERT_FALSE(opened);
        EXPECT_EQ(opened.error(), "cannot use " + file.string() + ": file is not a database");
    }
    std::filesystem::remove_all(dir);
}

TEST(Preferences, AnUnusableFolderIsAnErrorNotACrash) {
    auto prefs = OpenSqlitePreferences("/proc/velbrook-cannot-be-here");
    EXPECT_FALSE(prefs);
    EXPECT_FALSE(prefs.error().empty());
}

TEST(Clock, LocalTextRoundTripsAndBadTextIsRefused) {
    auto t = ParseLocal("2026-03-14T15:09:26");
    ASSERT_TRUE(t) << t.error();
    EXPECT_EQ(FormatLocal(*t), "2026-03-14T15:09:26");
    LocalDateTime d = ToLocal(*t);
    EXPECT_EQ(d.hour, 15);
    EXPECT_EQ(d.minute, 9);
    for (const char* bad : {"", "2026-03-14", "2026-02-30T10:00:00", "2026-03-14T15:09:26Z", "tomorrow"})
        EXPECT_FALSE(ParseLocal(bad)) << bad;
    ScriptedClock clock(*t);
    clock.Advance(3600.5);
    EXPECT_EQ(FormatLocal(clock.Now()), "2026-03-14T16:09:26");
    EXPECT_EQ(ToLocal(clock.Now()).ticks100ns, 5000000);
}

TEST(RandomNumbers, SeededRunsRepeatAndStayInRange) {
    Random a(7), b(7);
    std::set<int32_t> seen;
    for (int i = 0; i < 2000; ++i) {
        int32_t x = a.Range(1, 157);
        EXPECT_EQ(x, b.Range(1, 157));
        ASSERT_GE(x, 1);
        ASSERT_LT(x, 157);
        seen.insert(x);
    }
    EXPECT_EQ(seen.size(), 156u);
    EXPECT_EQ(a.Range(5, 5), 5);

    SeededUuids u1(3), u2(3);
    std::regex v4("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    std::string first = u1.NewUuid();
    EXPECT_EQ(first, u2.NewUuid());
    EXPECT_TRUE(std::regex_match(first, v4)) << first;
    EXPECT_NE(first, u1.NewUuid());
    SystemUuids sys;
    EXPECT_TRUE(std::regex_match(sys.NewUuid(), v4));
}

TEST(MainThread, CompletionsRunOnlyWhenDrainedInPostingOrder) {
    MainThreadQueue q;
    std::vector<int> ran;
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i) q.Post([&ran, i] { ran.push_back(i); });
    });
    worker.join();
    EXPECT_TRUE(ran.empty());
    // A completion posted while draining waits for the next drain.
    q.Post([&] { q.Post([&] { ran.push_back(-1); }); });
    EXPECT_EQ(q.Drain(), 101u);
    ASSERT_EQ(ran.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(ran[static_cast<size_t>(i)], i);
    EXPECT_EQ(q.Drain(), 1u);
    EXPECT_EQ(ran.back(), -1);
}
