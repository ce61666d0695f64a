#pragma once
// The vocabulary of the .NET binary serialisation format (MS-NRBF): record kinds, member type
// kinds, primitive types and class layouts, shared by Nrbf::Writer and Nrbf::Reader.
#include <cstdint>
#include <string>
#include <vector>

namespace Engine::Nrbf {

enum class RecordType : uint8_t {
    SerializedStreamHeader = 0,
    ClassWithId = 1,
    SystemClassWithMembers = 2,
    ClassWithMembers = 3,
    SystemClassWithMembersAndTypes = 4,
    ClassWithMembersAndTypes = 5,
    BinaryObjectString = 6,
    BinaryArray = 7,
    MemberPrimitiveTyped = 8,
    MemberReference = 9,
    ObjectNull = 10,
    MessageEnd = 11,
    BinaryLibrary = 12,
    ObjectNullMultiple256 = 13,
    ObjectNullMultiple = 14,
    ArraySinglePrimitive = 15,
    ArraySingleObject = 16,
    ArraySingleString = 17,
};

enum class BinaryType : uint8_t {
    Primitive = 0,
    String = 1,
    Object = 2,
    SystemClass = 3,
    Class = 4,
    ObjectArray = 5,
    StringArray = 6,
    PrimitiveArray = 7,
};

enum class PrimitiveType : uint8_t {
    Invalid = 0,
    Boolean = 1,
    Byte = 2,
    Char = 3,
    Decimal = 5,
    Double = 6,
    Int16 = 7,
    Int32 = 8,
    Int64 = 9,
    SByte = 10,
    Single = 11,
    TimeSpan = 12,
    DateTime = 13,
    UInt16 = 14,
    UInt32 = 15,
    UInt64 = 16,
    Null = 17,
    String = 18,
};

enum class BinaryArrayType : uint8_t {
    Single = 0,
    Jagged = 1,
    Rectangular = 2,
    SingleOffset = 3,
    JaggedOffset = 4,
    RectangularOffset = 5,
};

// The declared type of a member or of an array's elements.
struct MemberType {
    BinaryType binaryType = BinaryType::Object;
    PrimitiveType primitive = PrimitiveType::Invalid;  // Primitive and PrimitiveArray only
    std::string className;                             // SystemClass and Class only
    int32_t libraryId = 0;                             // Class only

    static MemberType Of(PrimitiveType p) { return {BinaryType::Primitive, p, {}, 0}; }
    static MemberType ArrayOf(PrimitiveType p) { return {BinaryType::PrimitiveArray, p, {}, 0}; }
    static MemberType Text() { return {BinaryType::String, PrimitiveType::Invalid, {}, 0}; }
    static MemberType System(std::string name) { return {BinaryType::SystemClass, PrimitiveType::Invalid, std::move(name), 0}; }
    static MemberType User(std::string name, int32_t library) {
        return {BinaryType::Class, PrimitiveType::Invalid, std::move(name), library};
    }
    friend bool operator==(const MemberType&, const MemberType&) = default;
};

// A class as a class record describes it.
struct ClassLayout {
    std::string name;
    int32_t libraryId = 0;  // 0: the system library (no library record)
    std::vector<std::string> memberNames;
    std::vector<MemberType> memberTypes;  // one per member; empty when written without types
    bool hasTypes = true;

    bool IsSystem() const { return libraryId == 0; }
    friend bool operator==(const ClassLayout&, const ClassLayout&) = default;
};

// Byte size of a fixed-size primitive; 0 for Char and Decimal (variable) and invalid types.
inline int PrimitiveSize(PrimitiveType type) {
    switch (type) {
        case PrimitiveType::Boolean:
        case PrimitiveType::Byte:
        case PrimitiveType::SByte: return 1;
        case PrimitiveType::Int16:
        case PrimitiveType::UInt16: return 2;
        case PrimitiveType::Int32:
        case PrimitiveType::UInt32:
        case PrimitiveType::Single: return 4;
        case PrimitiveType::Double:
        case PrimitiveType::Int64:
        case PrimitiveType::UInt64:
        case PrimitiveType::TimeSpan:
        case PrimitiveType::DateTime: return 8;
        default: return 0;
    }
}

}  // namespace Engine::Nrbf
