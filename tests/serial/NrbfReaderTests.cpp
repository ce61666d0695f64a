// The reader against hand-made streams: encodings the .NET serializer may produce but our writer
// does not (untyped class records, forward references, strings by id, inline objects, long null
// runs), and streams it must refuse without crashing or allocating out of proportion.
#include <cstring>

#include "engine/serial/NrbfReader.h"
#include "tests/serial/SerialTestSupport.h"

using namespace VelbrookTests;
using namespace Velbrook;

namespace {

const char* kLib = "Velbrook, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";
// One text serves both as the declared type of materialData and as the class name in the list's
// own record, so the two places cannot differ.
const char* kMaterialList =
    "System.Collections.Generic.List`1[[MaterialNumData, Velbrook, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null]]";

// Builds a stream piece by piece: each method appends to b and returns the same object, so a
// record reads as one chain. Nothing checks the result, which lets the refusal cases write broken
// streams. A chain begun on a temporary ends as a reference to it, so its bytes must be copied
// within the same expression.
struct Bytes {
    std::vector<uint8_t> b;
    Bytes& u8(int v) {
        b.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    // Little-endian. The cast to unsigned before the shift splits a negative value into its two's
    // complement bytes: -2 becomes fe ff ff ff.
    Bytes& i32(int32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
        return *this;
    }
    // Appends the bit pattern of the float, not its converted value: 1.5f is 0x3fc00000 and is
    // written 00 00 c0 3f.
    Bytes& f32(float f) {
        int32_t v;
        std::memcpy(&v, &f, 4);
        return i32(v);
    }
    // The length prefix counts UTF-8 bytes, not characters, in groups of seven bits, lowest first,
    // with the high bit set while more follow: 130 is written 82 01. The loop runs at least once,
    // so an empty text still gets its single 0 byte.
    Bytes& str(std::string_view s) {
        auto n = static_cast<uint32_t>(s.size());
        do {
            uint8_t x = n & 0x7f;
            n >>= 7;
            b.push_back(n ? x | 0x80 : x);
        } while (n);
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    Bytes& names(std::initializer_list<const char*> list) {
        i32(static_cast<int32_t>(list.size()));
        for (const char* n : list) str(n);
        return *this;
    }
    // The root id defaults to 1, so a test must give id 1 to the record it wants as root. The last
    // two numbers are the major and minor format version.
    Bytes& header(int32_t root = 1) { return u8(0).i32(root).i32(-1).i32(1).i32(0); }
    // Defines library id 2, the id that the class records below cite; without this record they
    // would name an unknown library.
    Bytes& library() { return u8(12).i32(2).str(kLib); }
    Bytes& end() { return u8(11); }
    // A typed CampData class record (id) with its values; `levelType` is the level's primitive type.
    Bytes& camp(int32_t id, int levelType = 8) {
        u8(5).i32(id).str("CampData").names({"uniqueID", "level", "editX", "editY", "editRotate"});
        u8(0).u8(0).u8(0).u8(0).u8(0).u8(8).u8(levelType).u8(11).u8(11).u8(11).i32(2);
        i32(9);
        // An Int64 takes eight bytes, low half first, so the value is still 2 and the floats after
        // it stay in place. The stream is then wrong only in the declared type of level.
        if (levelType == 9) i32(2).i32(0);
        else i32(2);
        return f32(1.5f).f32(-2).f32(90);
    }
};

template <class T>
Engine::Result<std::shared_ptr<T>> Load(const Bytes& bytes) {
    return RecordFormat::Deserialize<T>(bytes.b);
}

}  // namespace

TEST(NrbfReader, AcceptsClassRecordsWithoutTypesAndPrimitivesWithTheirType) {
    Bytes s;
    s.header().library().u8(3).i32(1).str("CampData").names({"uniqueID", "level", "editX", "editY", "editRotate"}).i32(2);
    // A record without type information leaves the reader no way to know a value's size, so every
    // value comes as a record of its own: 8, then its primitive type, then the value. Here 8 8 5
    // is the Int32 5 and 8 11 0.5 a float.
    s.u8(8).u8(8).i32(5).u8(8).u8(8).i32(3).u8(8).u8(11).f32(0.5f).u8(8).u8(11).f32(0).u8(8).u8(11).f32(-45);
    s.end();
    auto camp = Load<CampData>(s);
    ASSERT_TRUE(camp.ok()) << camp.error();
    EXPECT_EQ((*camp)->uniqueID, 5);
    EXPECT_EQ((*camp)->level, 3);
    EXPECT_EQ((*camp)->editRotate, -45);
}

TEST(NrbfReader, AcceptsForwardReferencesStringsByIdInlineObjectsAndLongNullRuns) {
    Bytes s;
    s.header().library().u8(5).i32(1).str("ItemMasterData").names({"itemID", "itemType", "itemName", "itemInfo", "materialData"});
    s.u8(0).u8(0).u8(1).u8(1).u8(3).u8(8).u8(8).str(kMaterialList).i32(2);
    // Both texts refer to id 10 and the list to id 11, neither of them defined yet, so the reader
    // has to fill these members in later.
    s.i32(7).i32(1).u8(9).i32(10).u8(9).i32(10).u8(9).i32(11);
    s.u8(6).i32(10).str("どんぐり");  // defined after its references
    s.u8(4).i32(11).str(kMaterialList).names({"_items", "_size", "_version"}).u8(4).u8(0).u8(0).str("MaterialNumData[]").i32(2).u8(8).u8(8);
    // The backing array is id 12, and the list says that one slot is in use and that its version
    // is 5.
    s.u8(9).i32(12).i32(1).i32(5);
    s.u8(7).i32(12).u8(0).i32(1).i32(300).u8(4).str("MaterialNumData").i32(2);
    s.u8(5).i32(13).str("MaterialNumData").names({"materialMasterID", "num"}).u8(0).u8(0).u8(8).u8(8).i32(2).i32(1).i32(40);  // inline
    // Together with the inline element this fills the 300 slots. A run of 299 does not fit the
    // one-byte count of record 13, hence record 14 with its four-byte count.
    s.u8(14).i32(299);
    s.end();
    for (int i = 0; i < 16; ++i) s.u8(0xff);  // after the message end: ignored
    auto row = Load<ItemMasterData>(s);
    ASSERT_TRUE(row.ok()) << row.error();
    EXPECT_EQ((*row)->itemName, "どんぐり");
    // Equal texts would not be enough: two references to one id must give one shared string
    // object.
    EXPECT_TRUE(Engine::String::SameObject((*row)->itemName, (*row)->itemInfo));
    // The count comes from _size and the capacity from the length of the array, so the 299 null
    // slots are not elements.
    ASSERT_EQ((*row)->materialData->Count(), 1);
    EXPECT_EQ((*row)->materialData->Capacity(), 300);
    EXPECT_EQ((*row)->materialData->Version(), 5);
    EXPECT_EQ((*(*row)->materialData)[0]->num, 40);
}

TEST(NrbfReader, RefusesMalformedOrForeignStreams) {
    struct Case {
        std::string what;
        Bytes bytes;
        std::string says;  // part of the expected message
    };
    std::vector<Case> cases;
    auto add = [&](std::string what, const Bytes& b, std::string says) { cases.push_back({std::move(what), b, std::move(says)}); };
    add("empty input", Bytes(), "empty");
    add("no serialisation header", Bytes().u8(12).i32(2).str(kLib).end(), "header");
    add("another format version", Bytes().u8(0).i32(1).i32(-1).i32(2).i32(0).end(), "version");
    add("no message end", Bytes().header().library().camp(1), "ends early");
    add("an unknown record type", Bytes().header().library().u8(0x15).i32(0).end(), "record type 21");
    add("a root that is not a record", Bytes().header().u8(6).i32(1).str("PlayerData").end(), "root");
        add("a member of the wrong type", Bytes().header().library().camp(1, 9).end(), "level is not an Int32");
    // The prefix promises 127 bytes, but only the four that str("abc") writes are left.
    add("a string longer than the input", Bytes().header().u8(6).i32(1).u8(0x7f).str("abc"), "ends early");
    // The claimed thousand million Int32 values would need about 4 GB, while five bytes follow, so
    // the length must be held against the remaining input.
    add("an array longer than the input", Bytes().header().u8(15).i32(1).i32(1000000000).u8(8).i32(1).end(), "longer than the stream");
    add("a null run past the end of its array", Bytes().header().u8(16).i32(1).i32(3).u8(13).u8(5).end(), "past the end");
    add("a null run as a member", Bytes().header().library().u8(3).i32(1).str("X").names({"a"}).i32(2).u8(13).u8(2).end(), "outside an array");
    add("a reference to an object never defined",
        Bytes().header().library().u8(5).i32(1).str("ItemNumData").names({"itemMaster", "num"}).u8(4).u8(0).str("ItemMasterData").i32(2).u8(8).i32(2)
            .u8(9).i32(9).i32(1).end(),
        "never defined");
    add("an id defined twice", Bytes().header().u8(6).i32(1).str("a").u8(6).i32(1).str("b").end(), "defined twice");
    add("a ClassWithId naming no class", Bytes().header().u8(1).i32(1).i32(5).end(), "unknown class id");
    add("an unknown library", Bytes().header().u8(5).i32(1).str("CampData").names({}).i32(7).end(), "unknown library");
    // Id 1 is the ItemNumData itself, so the reference resolves, but to the wrong class for
    // itemMaster.
    add("an object that refers to itself",
        Bytes().header().library().u8(5).i32(1).str("ItemNumData").names({"itemMaster", "num"}).u8(4).u8(0).str("ItemMasterData").i32(2).u8(8).i32(2)
            .u8(9).i32(1).i32(1).end(),
        "not a ItemMasterData");
    Bytes deep;
    deep.header();
    // Each array has one slot, filled by the next array, and the last holds a null. The stream is
    // complete and well formed, so only the nesting limit can refuse it.
    for (int i = 1; i <= 100; ++i) deep.u8(16).i32(i).i32(1);
    add("records nested a hundred deep", deep.u8(10).end(), "too deeply");
    // Two thousand million list slots in a few bytes: refused without allocating them.
    Bytes huge;
    huge.header().library().u8(5).i32(1).str("ItemMasterData").names({"itemID", "itemType", "itemName", "itemInfo", "materialData"});
    huge.u8(0).u8(0).u8(1).u8(1).u8(3).u8(8).u8(8).str(kMaterialList).i32(2).i32(1).i32(1).u8(10).u8(10).u8(9).i32(3);
    huge.u8(4).i32(3).str(kMaterialList).names({"_items", "_size", "_version"}).u8(4).u8(0).u8(0).str("MaterialNumData[]").i32(2).u8(8).u8(8);
    huge.u8(9).i32(4).i32(INT32_MAX).i32(0);
    // One null run of five bytes fills every slot, so comparing the array length with the bytes
    // left cannot tell this from a valid sparse list; the number of elements itself needs a limit.
    huge.u8(7).i32(4).u8(0).i32(1).i32(INT32_MAX).u8(4).str("MaterialNumData").i32(2).u8(14).i32(INT32_MAX).end();
    add("a list of two thousand million nulls", huge, "more list elements");

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = RecordFormat::Deserialize(c.bytes.b);
        ASSERT_FALSE(r.ok());
        // The message is checked as well, so that a stream refused for some other reason does not
        // pass for the case it describes.
        EXPECT_NE(r.error().find(c.says), std::string::npos) << r.error();
    }

    // A well-formed record of another class is a record, but not a save.
    Bytes camp = Bytes().header().library().camp(1).end();
    EXPECT_TRUE(RecordFormat::Deserialize(camp.b).ok());
    auto player = RecordFormat::Deserialize<PlayerData>(camp.b);
    ASSERT_FALSE(player.ok());
    EXPECT_NE(player.error().find("not a PlayerData"), std::string::npos) << player.error();
}

// A cheap, deterministic cousin of the fuzz target: every cut and every changed byte of a real
// save either loads or fails with a message; cuts before the message end always fail.
TEST(NrbfReader, EveryCutAndEveryChangedByteOfARealSaveIsHandled) {
    auto plain = Plaintext(Vector("typical", ".b64"));
    ASSERT_TRUE(plain.ok());
    auto graph = Engine::Nrbf::Read(*plain);
    ASSERT_TRUE(graph.ok());
    // Zero fill follows the message end in the plaintext; cutting or changing it would prove
    // nothing, so both loops stop at this offset.
    const size_t end = graph->endOffset;
    for (size_t n = 0; n < end; ++n) {
        std::span<const uint8_t> cut(plain->data(), n);
        ASSERT_FALSE(RecordFormat::Deserialize(cut).ok()) << "cut at " << n;
    }
    size_t loaded = 0;
    std::vector<uint8_t> changed(plain->begin(), plain->begin() + static_cast<std::ptrdiff_t>(end));
    for (size_t i = 0; i < end; ++i) {
        for (uint8_t x : {0x01, 0x80, 0xff}) {
            changed[i] ^= x;
            auto r = RecordFormat::Deserialize(changed);
            if (r.ok()) ++loaded;
            else EXPECT_FALSE(r.error().empty());
            // The second XOR restores the byte, so each trial differs from the real save in
            // exactly one place.
            changed[i] ^= x;
        }
    }
    // There are three trials for each byte. Some may load, since a changed digit of a number is
    // just another number, but if all did, no damage would be noticed.
    EXPECT_LT(loaded, 3 * end) << "changes to class records and ids must be noticed";
}
