// Interop with the .NET build of the game: its reference saves must load to the expected record,
// and our writer must reproduce them byte for byte (ids, record order, null runs, buffer size).
#include "tests/serial/SerialTestSupport.h"

using namespace VelbrookTests;
using Velbrook::LocalDataCreater;
using Velbrook::PlayerData;

// The parameter is a name from kVectors, to which each test adds the suffix of the file it needs.
class ReferenceSave : public ::testing::TestWithParam<std::string> {};

TEST_P(ReferenceSave, DecodesToItsExpectedJson) {
    auto plain = Plaintext(Vector(GetParam(), ".b64"));
    ASSERT_TRUE(plain.ok()) << plain.error();
    auto record = Velbrook::RecordFormat::Deserialize<PlayerData>(*plain);
    ASSERT_TRUE(record.ok()) << record.error();
    EXPECT_EQ(Velbrook::ToCanonicalJson(**record), Vector(GetParam(), ".expected.json"));
}

// Loading and saving use separate LocalDataCreater objects, so only the preferences and the record
// link the two steps.
TEST_P(ReferenceSave, LoadedAndSavedAgainGivesBackTheStoredValue) {
    auto prefs = Engine::NewMemoryPreferences();
    const std::string stored = Vector(GetParam(), ".b64");
    ASSERT_EQ(prefs->SetString("savedata", stored), Engine::WriteStatus::Ok);
    auto record = LocalDataCreater(*prefs).Load<PlayerData>("savedata");
    ASSERT_NE(record, nullptr);
    ASSERT_TRUE(LocalDataCreater(*prefs).Save("savedata", *record));
    EXPECT_EQ(prefs->GetString("savedata"), stored);
}

// Starts from JSON alone, so the exact bytes must come from the parser and the writer, with no
// loaded save to copy from.
TEST_P(ReferenceSave, ItsCaseFileEncodesToExactlyTheStoredValue) {
    auto record = Velbrook::ParseRecordJson(Vector(GetParam(), ".json"));
    ASSERT_TRUE(record.ok()) << record.error();
    EXPECT_EQ(StoredValue(*record), Vector(GetParam(), ".b64"));
}

// Asks less than the case file test: the JSON must survive the round trip, but the stored text is
// not compared.
TEST_P(ReferenceSave, ItsExpectedJsonEncodesToAValueThatDecodesToTheSameJson) {
    const std::string expected = Vector(GetParam(), ".expected.json");
    auto record = PlayerFromJson(expected);
    ASSERT_NE(record, nullptr);
    auto plain = Plaintext(StoredValue(record));
    ASSERT_TRUE(plain.ok()) << plain.error();
    auto back = Velbrook::RecordFormat::Deserialize<PlayerData>(*plain);
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(Velbrook::ToCanonicalJson(**back), expected);
}

// A name added to kVectors joins every TEST_P above, but the size table below is a separate list
// and needs its own row.
INSTANTIATE_TEST_SUITE_P(Vectors, ReferenceSave, ::testing::ValuesIn(kVectors));

// The reference saves' plaintext sizes, as the .NET memory stream grows: serialised length ->
// whole buffer.
TEST(ReferenceSave, PlaintextIsTheWholeSerialiserBuffer) {
    struct Case {
        std::string name;
        size_t serialised, plaintext;
    };
    // Each buffer is the smallest power of two that holds the data: 4138 bytes are 42 too many for
    // 4096, so that buffer doubles to 8192.
    for (const Case& c : std::vector<Case>{{"capacity8", 2404, 4096}, {"fresh", 1120, 2048}, {"shared_row", 2755, 4096}, {"typical", 4138, 8192}}) {
        auto record = PlayerFromJson(Vector(c.name, ".json"));
        ASSERT_NE(record, nullptr);
        auto s = Velbrook::RecordFormat::Serialize(*record);
        EXPECT_EQ(s.length, c.serialised) << c.name;
        EXPECT_EQ(s.whole.size(), c.plaintext) << c.name;
        auto plain = Plaintext(Vector(c.name, ".b64"));
        ASSERT_TRUE(plain.ok());
        // Compares the tail beyond the serialised length as well, so the writer must match the
        // reference there too.
        EXPECT_EQ(*plain, s.whole) << c.name;
    }
}
