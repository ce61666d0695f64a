// Every stored form walks the record classes' member tables (RecordClass.h). These tests guard
// against a member that one walk drops, mistypes (an Int64 cut to 32 bits, a float rounded to an
// integer), swaps with a neighbour or files under a wrong name: a record whose every member holds
// its own non-default value must come back the same through each form, and print as the JSON
// written out below by hand, not from the tables.
#include <bit>
#include <functional>

#include "tests/serial/SerialTestSupport.h"

using namespace VelbrookTests;
using namespace Velbrook;

namespace {

std::shared_ptr<ItemMasterData> Row(int32_t id, int32_t type, const char* name, const char* info, int32_t material, int32_t num) {
    auto row = std::make_shared<ItemMasterData>(ItemMasterData{.itemID = id, .itemType = type, .itemName = name, .itemInfo = info});
    row->materialData->Add(std::make_shared<MaterialNumData>(MaterialNumData{.materialMasterID = material, .num = num}));
    return row;
}

// Every member of every record class set, each to a value no other member of its type holds:
// Int64s beyond 32 bits, floats with fractions, the bag and the collection apart.
std::shared_ptr<PlayerData> EveryMemberSet() {
    auto r = std::make_shared<PlayerData>(PlayerData{
        .campData = NewRecordList<CampData>(),
        .decoData = NewRecordList<DecoSaveData>(),
        .materialData = NewRecordList<MaterialNumData>(),
        .itemData = NewRecordList<ItemNumData>(),
        .bagData = NewRecordList<ItemNumData>(),
        .gachaTime = 600000000007,
        .saveTime = -8584987654321098765,
        .gachaCount = 7,
        .openCount = 8,
        .getData = std::make_shared<Engine::List<int32_t>>(),
    });
    r->campData->Add(std::make_shared<CampData>(CampData{.uniqueID = 11, .level = 12, .editX = 1.25f, .editY = -2.5f, .editRotate = 90.5f}));
    r->decoData->Add(std::make_shared<DecoSaveData>(
        DecoSaveData{.stock = true, .uniqueID = 21, .groupID = 22, .editX = 3.75f, .editY = -4.5f, .editRotate = 180.25f}));
    r->materialData->Add(std::make_shared<MaterialNumData>(MaterialNumData{.materialMasterID = 31, .num = 32}));
    r->itemData->Add(std::make_shared<ItemNumData>(ItemNumData{.itemMaster = Row(41, 42, "名前", "説明", 43, 44), .num = 45}));
    r->bagData->Add(std::make_shared<ItemNumData>(ItemNumData{.itemMaster = Row(51, 52, "bag name", "bag info", 53, 54), .num = 55}));
    for (int32_t id : {61, 62, 63}) r->getData->Add(id);
    return r;
}

// EveryMemberSet() in canonical JSON, keys in byte order.
const std::string kEveryMemberSet =
    R"({"bagData":[{"itemMaster":{"itemID":51,"itemInfo":"bag info","itemName":"bag name","itemType":52,)"
    R"("materialData":[{"materialMasterID":53,"num":54}]},"num":55}],)"
    R"("campData":[{"editRotate":90.5,"editX":1.25,"editY":-2.5,"level":12,"uniqueID":11}],)"
    R"("decoData":[{"editRotate":180.25,"editX":3.75,"editY":-4.5,"groupID":22,"stock":true,"uniqueID":21}],)"
    R"("gachaCount":7,"gachaTime":600000000007,"getData":[61,62,63],)"
    R"("itemData":[{"itemMaster":{"itemID":41,"itemInfo":"説明","itemName":"名前","itemType":42,)"
    R"("materialData":[{"materialMasterID":43,"num":44}]},"num":45}],)"
    R"("materialData":[{"materialMasterID":31,"num":32}],"openCount":8,"saveTime":-8584987654321098765})"
    "\n";

}  // namespace

TEST(RecordTable, ARecordWithEveryMemberSetPrintsAsWrittenOutAndReadsBackFromJson) {
    auto record = EveryMemberSet();
    EXPECT_EQ(ToCanonicalJson(*record), kEveryMemberSet);
    auto back = PlayerFromJson(kEveryMemberSet);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(ToCanonicalJson(*back), kEveryMemberSet);
}

// Each record class as the root of its own stream, written and read again; what comes back is
// planted where it came from in the whole record, which must then print unchanged.
TEST(RecordTable, EveryRecordClassWrittenAndReadAgainKeepsEveryMember) {
    using Part = std::function<RecordFormat::AnyRecord(const PlayerData&)>;
    const std::vector<std::pair<const char*, Part>> parts = {
        {"PlayerData", [](const PlayerData& r) { return std::make_shared<PlayerData>(r); }},
        {"CampData", [](const PlayerData& r) { return (*r.campData)[0]; }},
        {"DecoSaveData", [](const PlayerData& r) { return (*r.decoData)[0]; }},
        {"MaterialNumData", [](const PlayerData& r) { return (*r.materialData)[0]; }},
        {"ItemNumData", [](const PlayerData& r) { return (*r.bagData)[0]; }},
        {"ItemMasterData", [](const PlayerData& r) { return (*r.itemData)[0]->itemMaster; }},
    };
    std::vector<bool> covered(std::variant_size_v<RecordFormat::AnyRecord>);
    for (const auto& [what, part] : parts) {
        SCOPED_TRACE(what);
        auto record = EveryMemberSet();
        RecordFormat::AnyRecord original = part(*record);
        covered[original.index()] = true;
        auto loaded = RecordFormat::Deserialize(RecordFormat::Serialize(original).whole);
        ASSERT_TRUE(loaded.ok()) << loaded.error();
        ASSERT_EQ(loaded->index(), original.index());
        std::visit(
            [&](const auto& into) {
                using Ptr = std::decay_t<decltype(into)>;
                if constexpr (std::is_same_v<Ptr, std::shared_ptr<PlayerData>>) *record = *std::get<Ptr>(*loaded);
                else *into = *std::get<Ptr>(*loaded);
            },
            original);
        EXPECT_EQ(ToCanonicalJson(*record), kEveryMemberSet);
    }
    EXPECT_EQ(std::count(covered.begin(), covered.end(), true), static_cast<std::ptrdiff_t>(covered.size())) << "a record class without a case";
}
