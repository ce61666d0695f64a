// The encrypted record store: sizes of every stage, failures raised for damaged values, and the
// graph features a save must keep (capacities, shared rows, absent lists, texts, extremes).
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>

#include "engine/serial/GrowableBuffer.h"
#include "tests/serial/SerialTestSupport.h"

using namespace VelbrookTests;
using Velbrook::ItemMasterData;
using Velbrook::LoadError;
using Velbrook::LocalDataCreater;
using Velbrook::PlayerData;

namespace {

// An item row (without a material list) whose stored graph is exactly `length` bytes long; the
// name pads it. The smallest such row is 310 bytes.
std::shared_ptr<ItemMasterData> RowOfSerialisedLength(size_t length) {
    auto row = std::make_shared<ItemMasterData>();
    row->materialData = nullptr;
    // Starts at one character, because an empty name would be the same shared text as itemInfo and
    // be stored as a reference. Each further character adds one byte, except at 128, where the
    // length prefix grows too and the total rises by two. A length inside that step cannot be
    // reached; the search then passes it and gives null.
    for (size_t n = 1; n < length; ++n) {
        row->itemName = Engine::String(std::string(n, 'x'));
        size_t got = Velbrook::RecordFormat::Serialize(*row).length;
        if (got == length) return row;
        if (got > length) break;
    }
    return nullptr;
}

// A store that refuses every write, as a full disk does.
class RefusingStore : public Engine::PreferencesStore {
public:
    // The reads succeed and find nothing, so a failure seen by a test can only come from a write.
    Engine::Result<std::optional<std::string>> ReadString(const std::string&) override { return std::optional<std::string>(); }
    Engine::Result<std::optional<int64_t>> ReadInt(const std::string&) override { return std::optional<int64_t>(); }
    Engine::Result<std::vector<Engine::PreferenceKey>> ReadKeys() override { return std::vector<Engine::PreferenceKey>(); }
    Engine::WriteStatus SetString(const std::string&, const std::string&) override { return Engine::WriteStatus::Refused; }
    Engine::WriteStatus SetInt(const std::string&, int64_t) override { return Engine::WriteStatus::Refused; }
    Engine::WriteStatus DeleteKey(const std::string&) override { return Engine::WriteStatus::Refused; }
    std::string refusal() const override { return "disk full"; }
};

}  // namespace

// Guards the buffer growth rule and the padding rule: a wrong plaintext size changes every
// stored byte after it, and the .NET build would still read it but our writes would differ.
TEST(RecordStore, EachStageHasTheSizeTheFormatGives) {
    // The buffer starts at 256 bytes and doubles, and its whole size is encrypted: 257 bytes give
    // 512. Padding always adds bytes, a full block of 16 when the input is already a multiple, so
    // 512 gives 528. Base64 turns every three bytes, or a rest of them, into four characters: 528
    // / 3 * 4 = 704, and 272 gives 91 groups, 364.
    struct Case {
        size_t serialised, plaintext, ciphertext, base64;
    };
    for (const Case& c : std::vector<Case>{{1, 256, 272, 364},
                                           {256, 256, 272, 364},
                                           {257, 512, 528, 704},
                                           {300, 512, 528, 704},
                                           {512, 512, 528, 704},
                                           {513, 1024, 1040, 1388},
                                           {1024, 1024, 1040, 1388},
                                           {1025, 2048, 2064, 2752},
                                           {3000, 4096, 4112, 5484}}) {
        SCOPED_TRACE("serialised " + std::to_string(c.serialised));
        auto prefs = Engine::NewMemoryPreferences();
        LocalDataCreater store(*prefs);
        // Below 310 bytes no record fits: the buffer is fed in small writes, as the serialiser does.
        Engine::GrowableBuffer buffer;
        for (size_t i = 0; i < c.serialised; ++i) buffer.WriteByte(0x5a);
        // Takes the buffer at its full capacity, not just the bytes written, since the unused tail
        // is part of the plaintext.
        std::vector<uint8_t> whole = buffer.TakeWhole();
        std::shared_ptr<ItemMasterData> row;
        // From here on a real row replaces the filler, so the expected sizes are also proved for
        // what the serialiser produces.
        if (c.serialised >= 310) {
            row = RowOfSerialisedLength(c.serialised);
            ASSERT_NE(row, nullptr);
            auto s = Velbrook::RecordFormat::Serialize(*row);
            ASSERT_EQ(s.length, c.serialised);
            whole = s.whole;
            // The tail has to be zero, not leftover memory, or the same record could give
            // different stored texts.
            for (size_t i = s.length; i < whole.size(); ++i) ASSERT_EQ(whole[i], 0) << "zero fill at " << i;
        }
        EXPECT_EQ(whole.size(), c.plaintext);
        auto cipher = store.Encryptor(whole);
        EXPECT_EQ(cipher.size(), c.ciphertext);
        std::string text = LocalDataCreater::ToBase64(cipher);
        EXPECT_EQ(text.size(), c.base64);
        auto plain = store.Decode(text);
        ASSERT_TRUE(plain.ok()) << plain.error();
        // Decoding removes the cipher padding but keeps the zero fill; the reader stops at the
        // message end and does not need it cut off.
        EXPECT_EQ(*plain, whole);
        if (row) {
            ASSERT_TRUE(store.Save("k", *row));
            // Key and IV are the same for each save under the same settings, so Save must store
            // exactly the text that the separate stages gave.
            EXPECT_EQ(prefs->GetString("k"), text);
            // A new store object reads the value, so nothing remembered from saving can help.
            auto back = LocalDataCreater(*prefs).Load<ItemMasterData>("k");
            ASSERT_NE(back, nullptr);
            EXPECT_EQ(back->itemName, row->itemName);
        }
    }
}

TEST(RecordStore, NothingSavedLoadsAsNoneWithoutFailure) {
    auto prefs = Engine::NewMemoryPreferences();
    EXPECT_EQ(LocalDataCreater(*prefs).Load<PlayerData>("savedata"), nullptr);
    // An empty stored text counts as nothing saved, just like an absent key, and so gives null and
    // no LoadError.
    ASSERT_EQ(prefs->SetString("savedata", ""), Engine::WriteStatus::Ok);
    EXPECT_EQ(LocalDataCreater(*prefs).Load<PlayerData>("savedata"), nullptr);
}

TEST(RecordStore, ARefusedWriteIsFalseAndDeleteRemovesTheValue) {
    RefusingStore refusing;
    EXPECT_FALSE(LocalDataCreater(refusing).Save("savedata", PlayerData()));

    auto prefs = Engine::NewMemoryPreferences();
    ASSERT_TRUE(LocalDataCreater(*prefs).Save("savedata", PlayerData()));
    LocalDataCreater(*prefs).Delete("savedata");
    // The read itself succeeds and finds no value: the key is gone and was not overwritten with an
    // empty text.
    EXPECT_EQ(prefs->ReadString("savedata").value(), std::nullopt);
}

// Damaged or foreign values must raise a failure, never crash and never load as a record.
TEST(RecordStore, DamagedValuesRaiseAFailure) {
    const std::string good = Vector("typical", ".b64");
    auto camp = Velbrook::ParseRecordJson(R"({"rootType":"CampData","root":{"uniqueID":3}})");
    ASSERT_TRUE(camp.ok()) << camp.error();
    auto prefs = Engine::NewMemoryPreferences();
    LocalDataCreater::Settings other;
    // Differs from the default password in one digit, which is enough to give an unrelated key and
    // IV.
    other.password = "_tulip_lamp_3928_";
    auto record = PlayerFromJson(Vector("typical", ".expected.json"));
    ASSERT_TRUE(LocalDataCreater(*prefs, other).Save("other", *record));

    std::string flipped = good;
    // Swapping A for B, or anything else for A, guarantees a change and stays within the Base64
    // alphabet. Character 30 belongs to bytes 21 to 23, in the second cipher block; in CBC this
    // scrambles that whole block and flips the same bits in the next.
    flipped[30] = flipped[30] == 'A' ? 'B' : 'A';  // inside the first cipher blocks: garbles the header

    struct Case {
        std::string what, stored;
    };
    // Each value gets past different checks. Without three characters the text is no longer a
    // multiple of four; without four it is valid Base64, but the ciphertext does not end on a
    // block. The graph of another class decrypts and parses, and fails only when its root is
    // compared with PlayerData.
    for (const Case& c : std::vector<Case>{{"cut short by 3 characters", good.substr(0, good.size() - 3)},
                                           {"cut short by 4 characters", good.substr(0, good.size() - 4)},
                                           {"cut short by 1368 characters (whole blocks)", good.substr(0, good.size() - 1368)},
                                           {"written with another password", prefs->GetString("other")},
                                           {"a changed character", flipped},
                                           {"not Base64", "this is not a save!"},
                                           {"Base64 of text, not of a ciphertext", "aGVsbG8gd29ybGQ="},
                                           {"a graph rooted at another class", StoredValue(*camp)}}) {
        SCOPED_TRACE(c.what);
        // A new store for each case, so a value left by one cannot answer for the next.
        auto store = Engine::NewMemoryPreferences();
        ASSERT_EQ(store->SetString("savedata", c.stored), Engine::WriteStatus::Ok);
        // The two ways to load must agree: Load throws where TryLoad returns the failure as a
        // result.
        EXPECT_THROW(LocalDataCreater(*store).Load<PlayerData>("savedata"), LoadError);
        EXPECT_FALSE(LocalDataCreater(*store).TryLoad<PlayerData>("savedata").ok());
    }
    // The decode path of the tool treats the empty text as bad input too.
    EXPECT_FALSE(Plaintext("").ok());
}

TEST(RecordStore, AnotherPasswordSettingReadsItsOwnSaves) {
    LocalDataCreater::Settings settings;
    settings.password = "another password";
    settings.salt = "another salt";
    auto prefs = Engine::NewMemoryPreferences();
    PlayerData record;
    record.gachaCount = 4;
    ASSERT_TRUE(LocalDataCreater(*prefs, settings).Save("savedata", record));
    EXPECT_EQ(LocalDataCreater(*prefs, settings).Load<PlayerData>("savedata")->gachaCount, 4);
    // The same stored value under the default settings must fail and not load as an empty or
    // partly filled record.
    EXPECT_THROW(LocalDataCreater(*prefs).Load<PlayerData>("savedata"), LoadError);
}

namespace {

// Saves and loads through two separate store objects, so only the stored text links them and the
// result shares no object with the input. The check on Save is not fatal here, so callers test the
// result for null before they use it.
std::shared_ptr<PlayerData> SaveAndLoad(const PlayerData& record) {
    auto prefs = Engine::NewMemoryPreferences();
    EXPECT_TRUE(LocalDataCreater(*prefs).Save("savedata", record));
    return LocalDataCreater(*prefs).Load<PlayerData>("savedata");
}

}  // namespace

TEST(RecordGraph, ListsKeepCapacityAndLoadWithTheirElementsOnly) {
    PlayerData record;
    // Eight slots for three elements, so that a capacity rebuilt from the count would show.
    record.campData = std::make_shared<Engine::List<std::shared_ptr<Velbrook::CampData>>>(8);
    for (int i = 1; i <= 3; ++i) {
        auto c = std::make_shared<Velbrook::CampData>();
        c->uniqueID = i;
        record.campData->Add(c);
    }
    record.getData = std::make_shared<Engine::List<int32_t>>(8);
    for (int v : {3, 1, 4}) record.getData->Add(v);
    auto s = Velbrook::RecordFormat::Serialize(record);
    auto back = SaveAndLoad(record);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->campData->Count(), 3);
    EXPECT_EQ(back->campData->Capacity(), 8);
    // The version counts the changes to the list, one for each Add, and is stored with it.
    EXPECT_EQ(back->campData->Version(), 3);
    EXPECT_EQ((*back->campData)[2]->uniqueID, 3);
    ASSERT_EQ(back->getData->Count(), 3);
    EXPECT_EQ(back->getData->Capacity(), 8);
    // Equal bytes mean that count, capacity, version and the empty slots all came back; one lost
    // capacity would change the length of an array.
    EXPECT_EQ(Velbrook::RecordFormat::Serialize(*back).whole, s.whole);
}

TEST(RecordGraph, ASharedRowIsStoredOnceAndLoadsShared) {
    auto row = std::make_shared<ItemMasterData>();
    row->itemID = 7;
    row->itemName = "Acorn";
    PlayerData record;
    record.itemData = Velbrook::NewRecordList<Velbrook::ItemNumData>();
    record.bagData = Velbrook::NewRecordList<Velbrook::ItemNumData>();
    // Two lists with an element each, and one row behind both elements. The sharing crosses lists,
    // so ids must be tracked over the whole graph and not list by list.
    for (auto* list : {&record.itemData, &record.bagData}) {
        auto e = std::make_shared<Velbrook::ItemNumData>();
        e->itemMaster = row;
        (*list)->Add(e);
    }
    auto s = Velbrook::RecordFormat::Serialize(record);
    std::string bytes(s.whole.begin(), s.whole.end());
    EXPECT_EQ(bytes.find("Acorn"), bytes.rfind("Acorn")) << "the row is written twice";
    auto back = SaveAndLoad(record);
    ASSERT_NE(back, nullptr);
    // Compares pointers: two loaded rows with equal contents would not do.
    EXPECT_EQ((*back->itemData)[0]->itemMaster, (*back->bagData)[0]->itemMaster);
    EXPECT_EQ((*back->itemData)[0]->itemMaster->itemName, "Acorn");
}

TEST(RecordGraph, AbsentAndEmptyListsStayApartAndNullElementsStay) {
    PlayerData record;
    record.decoData = Velbrook::NewRecordList<Velbrook::DecoSaveData>();
    record.getData = std::make_shared<Engine::List<int32_t>>();
    record.materialData = Velbrook::NewRecordList<Velbrook::MaterialNumData>();
    // A null element takes a slot and counts, unlike the unused slots after the last element.
    record.materialData->Add(nullptr);
    record.materialData->Add(std::make_shared<Velbrook::MaterialNumData>());
    auto back = SaveAndLoad(record);
    ASSERT_NE(back, nullptr);
    // A list never set must come back as null, while one with no elements must come back as a list
    // of count 0.
    EXPECT_EQ(back->campData, nullptr);
    EXPECT_EQ(back->bagData, nullptr);
    ASSERT_NE(back->decoData, nullptr);
    EXPECT_EQ(back->decoData->Count(), 0);
    ASSERT_NE(back->getData, nullptr);
    EXPECT_EQ(back->getData->Count(), 0);
    ASSERT_EQ(back->materialData->Count(), 2);
    EXPECT_EQ((*back->materialData)[0], nullptr);
    EXPECT_NE((*back->materialData)[1], nullptr);
}

TEST(RecordGraph, TextsKeepTheirBytesAndTheEmptyTextIsShared) {
    auto row = std::make_shared<ItemMasterData>();
    row->itemName = "どんぐり";
    // Holds a character outside the basic plane, which is four bytes in UTF-8, besides quotes, a
    // backslash and a line break, which the stored form does not escape.
    row->itemInfo = "リスの大好物。𠮷 \"quoted\" \\ \n";
    auto second = std::make_shared<ItemMasterData>();
    second->itemName = Engine::String();  // null text
    // 303 bytes in UTF-8, so the length prefix needs two bytes: af 02.
    second->itemInfo = Engine::String(std::string(300, 'a') + "ぬ");  // longer than one writer piece
    auto third = std::make_shared<ItemMasterData>();  // both texts the shared empty text
    PlayerData record;
    record.itemData = Velbrook::NewRecordList<Velbrook::ItemNumData>();
    for (const auto& r : {row, second, third}) {
        auto e = std::make_shared<Velbrook::ItemNumData>();
        e->itemMaster = r;
        record.itemData->Add(e);
    }
    auto back = SaveAndLoad(record);
    ASSERT_NE(back, nullptr);
    const auto& items = *back->itemData;
    EXPECT_EQ(items[0]->itemMaster->itemName, "どんぐり");
    EXPECT_EQ(items[0]->itemMaster->itemInfo, "リスの大好物。𠮷 \"quoted\" \\ \n");
    // Null and empty are different texts and must not turn into each other.
    EXPECT_TRUE(items[1]->itemMaster->itemName.IsNull());
    EXPECT_EQ(items[1]->itemMaster->itemInfo, second->itemInfo);
    // Tests identity and not just emptiness: loading must hand back the one shared empty text, not
    // a new string of length 0.
    EXPECT_TRUE(Engine::String::SameObject(items[2]->itemMaster->itemName, Engine::String::Empty()));
    EXPECT_TRUE(Engine::String::SameObject(items[2]->itemMaster->itemInfo, Engine::String::Empty()));
}

TEST(RecordGraph, ExtremeNumbersKeepTheirBits) {
    PlayerData record;
    record.gachaTime = INT64_MIN;
    record.saveTime = INT64_MAX;
    record.gachaCount = INT32_MIN;
    record.openCount = INT32_MAX;
    record.getData = std::make_shared<Engine::List<int32_t>>();
    record.getData->Add(INT32_MIN);
    record.getData->Add(-1);
    record.campData = Velbrook::NewRecordList<Velbrook::CampData>();
    const float floats[] = {FLT_MAX, -FLT_MAX, FLT_MIN, FLT_TRUE_MIN, -0.0f, INFINITY, -INFINITY, NAN};
    for (float f : floats) {
        auto c = std::make_shared<Velbrook::CampData>();
        c->editX = f;
        // The negated value puts each number through with the other sign as well.
        c->editY = -f;
        record.campData->Add(c);
    }
    auto deco = std::make_shared<Velbrook::DecoSaveData>();
    deco->stock = true;
    record.decoData = Velbrook::NewRecordList<Velbrook::DecoSaveData>();
    record.decoData->Add(deco);
    auto back = SaveAndLoad(record);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->gachaTime, INT64_MIN);
    EXPECT_EQ(back->saveTime, INT64_MAX);
    EXPECT_EQ(back->gachaCount, INT32_MIN);
    EXPECT_EQ(back->openCount, INT32_MAX);
    EXPECT_EQ((*back->getData)[0], INT32_MIN);
    EXPECT_TRUE((*back->decoData)[0]->stock);
    for (size_t i = 0; i < std::size(floats); ++i) {
        float x = (*back->campData)[static_cast<int32_t>(i)]->editX;
        // Compares the bits, because NaN is unequal to itself and -0 equals 0, so == would fail on
        // the one and miss a lost sign on the other.
        EXPECT_EQ(std::memcmp(&x, &floats[i], 4), 0) << "float " << i;
    }
    // Covers the members not compared above, such as editY and the second integer of getData; as
    // text, NaN compares equal.
    EXPECT_EQ(Velbrook::ToCanonicalJson(*back), Velbrook::ToCanonicalJson(record));
}
