// Canonical JSON is compared byte for byte by support scripts and the scenario tests, so its
// number and text formatting must be exactly the documented one; the case reader must build the
// graph the case describes (capacities, shared objects) and refuse what it does not know.
#include <cfloat>
#include <cmath>
#include <cstring>

#include "tests/serial/SerialTestSupport.h"

using namespace VelbrookTests;
using namespace Velbrook;

TEST(RecordJson, FloatsPrintAsTheShortestOfSevenOrNineDigitsThatReadsBack) {
    struct Case {
        float value;
        const char* text;
    };
    // Seven digits are tried first and nine are used when seven do not read back: 16777216 would
    // become 1.677722e+07, which is 16777220, so it needs the longer form, while 0.1 does not. The
    // infinities and NaN are quoted because JSON has no number for them.
    for (const Case& c : std::vector<Case>{{0.0f, "0"},
                                           {-0.0f, "-0"},
                                           {1.5f, "1.5"},
                                           {0.1f, "0.1"},
                                           {-0.25f, "-0.25"},
                                           {90.0f, "90"},
                                           {12.3f, "12.3"},
                                           {16777216.0f, "16777216"},
                                           {123456792.0f, "123456792"},
                                           {1e8f, "1e+08"},
                                           {100000.0f, "100000"},
                                           {1e-5f, "1e-05"},
                                           {0.0001f, "0.0001"},
                                           {1048576.125f, "1048576.12"},
                                           {FLT_MAX, "3.40282347e+38"},
                                           {FLT_MIN, "1.17549435e-38"},
                                           {FLT_TRUE_MIN, "1.401298e-45"},
                                           {INFINITY, "\"Infinity\""},
                                           {-INFINITY, "\"-Infinity\""},
                                           {NAN, "\"NaN\""}}) {
        // Compares the text, not the number, as -0 and 0 would be equal as floats and NaN would
        // not equal itself.
        EXPECT_EQ(FormatSingle(c.value), c.text) << c.text;
    }
}

TEST(RecordJson, TextsAreRawUtf8WithOnlyTheRequiredEscapes) {
    PlayerData record;
    record.itemData = NewRecordList<ItemNumData>();
    auto e = std::make_shared<ItemNumData>();
    e->itemMaster = std::make_shared<ItemMasterData>();
    e->itemMaster->itemName = std::string("どんぐり/𠮷\x7f \"\\\b\f\n\r\t\x01\x1f");
    // A new row starts with an empty list, so null has to be set to see it printed.
    e->itemMaster->materialData = nullptr;
    record.itemData->Add(e);
    record.itemData->Add(nullptr);
    std::string json = ToCanonicalJson(record);
    // The 0x7f sits in an ordinary literal between two raw ones, because a raw literal would keep
    // the backslash as text.
    EXPECT_NE(json.find(R"("itemName":"どんぐり/𠮷)"
                        "\x7f"
                        R"( \"\\\b\f\n\r\t\u0001\u001f")"),
              std::string::npos)
        << json;
    // Members come in alphabetical order, and a text that was never set prints as an empty string,
    // not as null.
    EXPECT_NE(json.find(R"("itemID":0,"itemInfo":"","itemName")"), std::string::npos);
    EXPECT_NE(json.find(R"("materialData":null},"num":0},null])"), std::string::npos);
    EXPECT_EQ(json.back(), '\n');
    // The line break inside the name is escaped, so the only real one is the terminator and a
    // record is always a single line.
    EXPECT_EQ(json.find('\n'), json.size() - 1);
    // And it reads back to the same record.
    auto back = PlayerFromJson(json);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(ToCanonicalJson(*back), json);
}

TEST(RecordJson, CaseFormBuildsCapacitiesAndSharedObjects) {
    // The strings and objects tables give names to things that $str and $ref then share; writing
    // the same text or row out twice would make two objects.
    auto record = PlayerFromJson(R"({
        "strings": {"name": "共有"},
        "objects": {"row": {"itemID": 9, "itemName": {"$str": "name"}, "itemInfo": {"$str": "name"}}},
        "player": {
            "campData": {"capacity": 2, "items": [{}, {}, {}, null, {}]},
            "decoData": [{"editX": -0, "editY": 16777217, "editRotate": "NaN"}],
            "itemData": [{"itemMaster": {"$ref": "row"}}, {"itemMaster": {"$ref": "row"}, "num": -2147483648}],
            "gachaTime": -9223372036854775808,
            "getData": {"capacity": 0, "items": []}
        }})");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->campData->Count(), 5);
    // Five elements go into a list that starts with two slots: 2, 4, 8.
    EXPECT_EQ(record->campData->Capacity(), 8);  // 2, then doubling
    EXPECT_EQ((*record->campData)[0]->level, 1);  // constructor default
    EXPECT_EQ((*record->campData)[3], nullptr);
    float x = (*record->decoData)[0]->editX;
    // The sign is lost if -0 is read as an integer and then converted, and a plain comparison with
    // 0 would not show it.
    EXPECT_TRUE(std::signbit(x));
    // 16777217 lies halfway between the floats 16777216 and 16777218.
    EXPECT_EQ((*record->decoData)[0]->editY, 16777216.0f);  // ties to even
    EXPECT_TRUE(std::isnan((*record->decoData)[0]->editRotate));
    const auto& row = (*record->itemData)[0]->itemMaster;
    EXPECT_EQ(row, (*record->itemData)[1]->itemMaster);
    EXPECT_TRUE(Engine::String::SameObject(row->itemName, row->itemInfo));
    EXPECT_EQ(row->materialData->Capacity(), 0);
    // The digits without their sign exceed INT64_MAX, so the reader must take the sign into
    // account before it checks the range.
    EXPECT_EQ(record->gachaTime, INT64_MIN);
    EXPECT_EQ(record->getData->Capacity(), 0);
    // A list the case leaves out stays null and does not become an empty list.
    EXPECT_EQ(record->bagData, nullptr);

    // The shared text is stored once; separate literals twice.
    auto s = RecordFormat::Serialize(*record);
    std::string bytes(s.whole.begin(), s.whole.end());
    EXPECT_EQ(bytes.find("共有"), bytes.rfind("共有"));
    // Sharing follows the object, not the content: two equal literals are two strings and both are
    // written.
    auto twice = PlayerFromJson(R"({"itemData": [{"itemMaster": {"itemName": "x2x", "itemInfo": "x2x"}}]})");
    auto t = RecordFormat::Serialize(*twice);
    std::string tb(t.whole.begin(), t.whole.end());
    EXPECT_NE(tb.find("x2x"), tb.rfind("x2x"));
}

TEST(RecordJson, RefusesWhatItDoesNotKnow) {
    struct Case {
        const char* what;
        const char* json;
    };
    // The range cases sit just past the limits: 2147483648 is INT32_MAX + 1, 9223372036854775808
    // is INT64_MAX + 1, and 3.5e38 is above FLT_MAX, about 3.4028e38. A quoted number is refused
    // although "NaN" is accepted, and null is refused in a list of integers although lists of
    // records may hold it.
    for (const Case& c : std::vector<Case>{
             {"a typo in a member name", R"({"gachaCont": 1})"},
             {"a typo in a nested member", R"({"campData": [{"levle": 2}]})"},
             {"an unknown top-level member of a case", R"({"player": {}, "extra": 1})"},
             {"a fraction for an integer", R"({"gachaCount": 1.5})"},
             {"an exponent for an integer", R"({"gachaCount": 1e2})"},
             {"an Int32 out of range", R"({"gachaCount": 2147483648})"},
             {"an Int64 out of range", R"({"saveTime": 9223372036854775808})"},
             {"a float beyond the float range", R"({"campData": [{"editX": 3.5e38}]})"},
             {"a string for a float", R"({"campData": [{"editX": "1.5"}]})"},
             {"an unknown $ref", R"({"player": {"itemData": [{"itemMaster": {"$ref": "nope"}}]}})"},
             {"an unknown $str", R"({"player": {"itemData": [{"itemMaster": {"itemName": {"$str": "nope"}}}]}})"},
             {"a negative capacity", R"({"getData": {"capacity": -1, "items": []}})"},
             {"a null in an integer list", R"({"getData": [1, null]})"},
             {"an unknown rootType", R"({"rootType": "Present", "root": {}})"},
             {"a duplicate member", R"({"gachaCount": 1, "gachaCount": 2})"},
             {"text after the value", R"({} {})"},
             {"not JSON", "savedata"},
             {"an array", "[]"},
             {"invalid UTF-8", "{\"campData\": [], \"x\xff\": 1}"},
         }) {
        auto r = ParseRecordJson(c.json);
        // Not fatal, so one run reports every input that was wrongly accepted.
        EXPECT_FALSE(r.ok()) << c.what;
    }
}
