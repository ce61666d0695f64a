/*
 * Turns saved records into JSON text and back. Writing walks a record through its member table,
 * with keys in byte order, and appends to one growing string. Reading takes two passes: the text
 * is parsed into a tree of JSON values, and a builder then makes records from that tree. The
 * builder's tables of named strings and named objects must be filled, in that order, before the
 * record that refers to them. Both reading passes stop at the first error by throwing a Refusal,
 * which ParseRecordJson catches and returns as a failed Result.
 */
#include "records/RecordJson.h"

#include "engine/core/Utf8.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace Velbrook {

// ---------------------------------------------------------------------------------------------
// Writing

namespace {

// T's members in the order canonical JSON lists them: by key, in byte order.
template <class T>
constexpr std::array<size_t, kMemberCount<T>> KeyOrder() {
    constexpr auto names = MemberNames<T>();
    std::array<size_t, kMemberCount<T>> order{};
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Sorts positions, not the names, so each result still indexes the member table. For members
    // declared as b, a, c the result is 1, 0, 2.
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return names[a] < names[b]; });
    return order;
}

// Appends compact JSON, without spaces or line breaks, to text. The value methods write no
// separators around themselves; List and Object place the commas between elements and members.
class JsonOut {
public:
    std::string text;

    void Raw(std::string_view s) { text.append(s); }
    // The key is written without escaping, so a stored member name must not contain a quote, a
    // backslash or a control character.
    void Key(std::string_view k) {
        text.push_back('"');
        text.append(k);
        text.append("\":");
    }
    template <class I>
    void Integer(I v) {
        // The longest 64-bit value, -9223372036854775808, takes 20 characters, so the buffer
        // always suffices and the error code needs no check.
        char b[24];
        auto r = std::to_chars(b, b + sizeof b, v);
        text.append(b, r.ptr);
    }
    void Bool(bool v) { Raw(v ? "true" : "false"); }
    // A null text becomes null and an empty one becomes "", so the two stay distinct when read
    // back.
    void Text(const Engine::String& s) {
        if (s.IsNull()) return Raw("null");
        text.push_back('"');
        // The bytes must be taken as unsigned: as signed values, UTF-8 bytes from 0x80 up would be
        // negative, pass the test for control characters below and be escaped one by one.
        for (unsigned char c : s.str()) {
            switch (c) {
                case '"': text.append("\\\""); break;
                case '\\': text.append("\\\\"); break;
                case '\b': text.append("\\b"); break;
                case '\f': text.append("\\f"); break;
                case '\n': text.append("\\n"); break;
                case '\r': text.append("\\r"); break;
                case '\t': text.append("\\t"); break;
                default:
                    if (c < 0x20) {
                        char b[8];
                        std::snprintf(b, sizeof b, "\\u%04x", c);
                        text.append(b);
                    } else {
                        text.push_back(static_cast<char>(c));
                    }
            }
        }
        text.push_back('"');
    }

    // A null list becomes null, an empty one []. Capacity is not written, so a list read back from
    // this text gets the capacity that adding its elements to an empty list would give.
    template <class T, class F>
    void List(const std::shared_ptr<Engine::List<T>>& list, F each) {
        if (!list) return Raw("null");
        text.push_back('[');
        bool first = true;
        for (const auto& e : *list) {
            if (!first) text.push_back(',');
            first = false;
            each(e);
        }
        text.push_back(']');
    }

    // Every member of the record, keys in byte order.
    template <class T>
    void Object(const T& r) {
        // Must be a compile-time constant, because its entries serve as template arguments to
        // std::get in the fold below. The fold runs left to right, which is what carries the key
        // order into the text.
        static constexpr auto order = KeyOrder<T>();
        Raw("{");
        [&]<size_t... I>(std::index_sequence<I...>) {
            ((I == 0 ? void() : Raw(","), Member(std::get<order[I]>(RecordClass<T>::members), r)), ...);
        }(std::make_index_sequence<kMemberCount<T>>{});
        Raw("}");
    }

    template <class M, class T>
    void Member(const M& m, const T& r) {
        Key(m.name);
        Value(r.*m.field);
    }

    // Picks the writer at compile time from how the member's type is stored, and calls itself for
    // list elements. The final branch takes both row lists and integer lists. A row is written out
    // in full wherever it is referred to, so rows that shared one object come back as separate
    // objects.
    template <class V>
    void Value(const V& v) {
        constexpr Stored kind = StoredAs<V>::kind;
        if constexpr (kind == Stored::Int32 || kind == Stored::Int64) Integer(v);
        else if constexpr (kind == Stored::Single) Single(v);
        else if constexpr (kind == Stored::Boolean) Bool(v);
        else if constexpr (kind == Stored::Text) Text(v);
        else if constexpr (kind == Stored::Row) v ? Object(*v) : Raw("null");
        else List(v, [&](const auto& e) { Value(e); });
    }

    void Single(float f) { Raw(FormatSingle(f)); }
};

}  // namespace

// Gives the shorter of two forms that reads back to the same float: seven significant digits if
// they suffice, otherwise nine, which suffice for every float. 0.1f gives 0.1. 16777216 gives
// 1.677722e+07 at first, which reads back as 16777220, so the result is 16777216. The decimal
// point follows the C locale, so the output is valid JSON only while that is a dot.
std::string FormatSingle(float value) {
    // JSON has no literals for these values, so they are written as quoted strings, the same three
    // that Builder::Single accepts. The sign and payload of a NaN are not kept.
    if (std::isnan(value)) return "\"NaN\"";
    if (std::isinf(value)) return value > 0 ? "\"Infinity\"" : "\"-Infinity\"";
    char b[32];
    std::snprintf(b, sizeof b, "%.7g", static_cast<double>(value));
    float back = std::strtof(b, nullptr);
    // Compares bits rather than values, since 0 and -0 compare equal as floats and a lost sign
    // would go unnoticed.
    if (std::memcmp(&back, &value, sizeof value) != 0) std::snprintf(b, sizeof b, "%.9g", static_cast<double>(value));
    return b;
}

std::string ToCanonicalJson(const PlayerData& r) {
    JsonOut o;
    o.Object(r);
    o.Raw("\n");
    // A member of a local object is not moved implicitly on return; without std::move the whole
    // text would be copied.
    return std::move(o.text);
}

// ---------------------------------------------------------------------------------------------
// Reading

namespace {

// Carries an error message from any depth of parsing or building up to ParseRecordJson. It does
// not derive from std::exception, so a handler for that type would not catch it.
struct Refusal {
    std::string message;
};
[[noreturn]] void Refuse(std::string message) { throw Refusal{std::move(message)}; }

// Json and JsonMember contain each other. The cycle works because a std::vector member may be
// declared while its element type is still incomplete.
struct JsonMember;

// A parsed JSON value. Numbers keep their literal text: a float must be rounded once, from the
// decimal text, and "-0" must stay negative.
struct Json {
    // Tells which of the fields below holds the value; the others keep their defaults. A fresh
    // Json is therefore already a valid null.
    enum class Type { Null, Bool, Number, String, Array, Object } type = Type::Null;
    bool boolean = false;
    std::string text;  // Number: the literal; String: the UTF-8 value
    std::vector<Json> items;
    std::vector<JsonMember> members;

    const Json* Find(std::string_view key) const;
};

struct JsonMember {
    std::string first;
    Json second;
};

// Returns null when the key is absent, which differs from a member whose value is JSON null. The
// pointer leads into this value's own members and dies with them.
const Json* Json::Find(std::string_view key) const {
    for (const auto& [k, v] : members)
        if (k == key) return &v;
    return nullptr;
}

// A recursive-descent parser over a view, so the text must outlive it. pos is the shared cursor:
// each parsing method starts at the first character of its construct and leaves pos just behind
// the last.
class JsonParser {
public:
    explicit JsonParser(std::string_view s) : s(s) {}

    Json Document() {
        // Skips a UTF-8 byte order mark. Offsets in error messages still count from the start of
        // the input, mark included.
        if (s.substr(0, 3) == "\xef\xbb\xbf") pos = 3;
        Json v = Value(0);
        Space();
        if (pos != s.size()) Fail("text after the JSON value");
        return v;
    }

private:
    [[noreturn]] void Fail(const std::string& what) { Refuse("JSON: " + what + " at offset " + std::to_string(pos)); }
    void Space() {
        while (pos < s.size() && (s[pos] == ' ' || s[pos] == '\t' || s[pos] == '\n' || s[pos] == '\r')) ++pos;
    }
    // Moves the cursor only on a full match. It does not look at what follows: in "truex" the word
    // matches, and the caller then fails on the x because it expects a separator, a closing
    // bracket or the end.
    bool Literal(std::string_view word) {
        if (s.substr(pos, word.size()) != word) return false;
        pos += word.size();
        return true;
    }

    Json Value(int depth) {
        // Bounds the recursion, and so the stack used by hostile or broken input. The outermost
        // value has depth 0, so 65 nested arrays pass and 66 fail.
        if (depth > 64) Fail("nested too deeply");
        Space();
        if (pos >= s.size()) Fail("unexpected end");
        Json v;
        char c = s[pos];
        if (c == '{') {
            v.type = Json::Type::Object;
            ++pos;
            Space();
            if (pos < s.size() && s[pos] == '}') {
                ++pos;
                return v;
            }
            for (;;) {
                Space();
                if (pos >= s.size() || s[pos] != '"') Fail("expected a member name");
                std::string key = String();
                for (const auto& m : v.members)
                    if (m.first == key) Fail("duplicate member \"" + key + "\"");
                Space();
                if (pos >= s.size() || s[pos] != ':') Fail("expected ':'");
                ++pos;
                v.members.push_back(JsonMember{std::move(key), Value(depth + 1)});
                Space();
                if (pos < s.size() && s[pos] == ',') {
                    // Going round again demands another member name, so a trailing comma as in
                    // {"a":1,} is refused. In arrays, Value fails on the closing bracket in the
                    // same way.
                    ++pos;
                    continue;
                }
                if (pos < s.size() && s[pos] == '}') {
                    ++pos;
                    return v;
                }
                Fail("expected ',' or '}'");
            }
        }
        if (c == '[') {
            v.type = Json::Type::Array;
            ++pos;
            Space();
            if (pos < s.size() && s[pos] == ']') {
                ++pos;
                return v;
            }
            for (;;) {
                v.items.push_back(Value(depth + 1));
                Space();
                if (pos < s.size() && s[pos] == ',') {
                    ++pos;
                    continue;
                }
                if (pos < s.size() && s[pos] == ']') {
                    ++pos;
                    return v;
                }
                Fail("expected ',' or ']'");
            }
        }
        if (c == '"') {
            v.type = Json::Type::String;
            v.text = String();
            return v;
        }
        if (Literal("true")) {
            v.type = Json::Type::Bool;
            v.boolean = true;
            return v;
        }
        if (Literal("false")) {
            v.type = Json::Type::Bool;
            return v;
        }
        if (Literal("null")) return v;
        if (c == '-' || (c >= '0' && c <= '9')) {
            v.type = Json::Type::Number;
            v.text = Number();
            return v;
        }
        Fail("unexpected character");
    }

    // Checks the JSON number grammar and returns the literal unconverted; range and type are
    // judged later by Builder::Integer and Builder::Single.
    std::string Number() {
        size_t start = pos;
        auto digits = [&] {
            size_t from = pos;
            while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') ++pos;
            return pos - from;
        };
        if (s[pos] == '-') ++pos;
        // A leading zero must stand alone. For 01 only the 0 is consumed, and the caller then
        // fails on the 1.
        if (pos < s.size() && s[pos] == '0') ++pos;
        else if (digits() == 0) Fail("bad number");
        if (pos < s.size() && s[pos] == '.') {
            ++pos;
            if (digits() == 0) Fail("bad number");
        }
        if (pos < s.size() && (s[pos] == 'e' || s[pos] == 'E')) {
            ++pos;
            if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) ++pos;
            if (digits() == 0) Fail("bad number");
        }
        return std::string(s.substr(start, pos - start));
    }

    uint32_t Hex4() {
        // The subtraction cannot wrap, because pos never goes past the end of the text.
        if (s.size() - pos < 4) Fail("bad \\u escape");
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            char c = s[pos++];
            v <<= 4;
            if (c >= '0' && c <= '9') v |= static_cast<uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f') v |= static_cast<uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') v |= static_cast<uint32_t>(c - 'A' + 10);
            else Fail("bad \\u escape");
        }
        return v;
    }

    // Length of the valid UTF-8 sequence at pos, 0 if there is none.
    size_t Utf8Length() const {
        // Reads past the end yield 0, which is no continuation byte, so a sequence cut off by the
        // end of the text counts as invalid.
        auto b = [&](size_t i) { return pos + i < s.size() ? static_cast<uint8_t>(s[pos + i]) : 0; };
        uint8_t c = b(0);
        // The narrowed ranges for the second byte refuse overlong forms (after e0 and f0), encoded
        // surrogates (after ed) and code points above U+10FFFF (after f4).
        auto cont = [&](size_t i, uint8_t lo = 0x80, uint8_t hi = 0xbf) { return b(i) >= lo && b(i) <= hi; };
        if (c >= 0xc2 && c <= 0xdf) return cont(1) ? 2 : 0;
        if (c == 0xe0) return cont(1, 0xa0) && cont(2) ? 3 : 0;
        if ((c >= 0xe1 && c <= 0xec) || c == 0xee || c == 0xef) return cont(1) && cont(2) ? 3 : 0;
        if (c == 0xed) return cont(1, 0x80, 0x9f) && cont(2) ? 3 : 0;
        if (c == 0xf0) return cont(1, 0x90) && cont(2) && cont(3) ? 4 : 0;
        if (c >= 0xf1 && c <= 0xf3) return cont(1) && cont(2) && cont(3) ? 4 : 0;
        if (c == 0xf4) return cont(1, 0x80, 0x8f) && cont(2) && cont(3) ? 4 : 0;
        return 0;
    }

    // Expects pos on the opening quote, and returns the decoded value as UTF-8. Member names and
    // string values both pass through here.
    std::string String() {
        ++pos;  // opening quote
        std::string out;
        for (;;) {
            if (pos >= s.size()) Fail("unterminated string");
            auto c = static_cast<uint8_t>(s[pos]);
            if (c == '"') {
                ++pos;
                return out;
            }
            if (c < 0x20) Fail("control character in string");
            if (c >= 0x80) {
                size_t n = Utf8Length();
                if (n == 0) Fail("invalid UTF-8 in string");
                out.append(s.substr(pos, n));
                pos += n;
                continue;
            }
            ++pos;
            if (c != '\\') {
                out.push_back(static_cast<char>(c));
                continue;
            }
            if (pos >= s.size()) Fail("unterminated string");
            char e = s[pos++];
            switch (e) {
                case '"': out.push_back('"'); break;
                case '\\': out.push_back('\\'); break;
                case '/': out.push_back('/'); break;
                case 'b': out.push_back('\b'); break;
                case 'f': out.push_back('\f'); break;
                case 'n': out.push_back('\n'); break;
                case 'r': out.push_back('\r'); break;
                case 't': out.push_back('\t'); break;
                case 'u': {
                    uint32_t cp = Hex4();
                    if (cp >= 0xd800 && cp <= 0xdbff && s.substr(pos, 2) == "\\u") {
                        size_t save = pos;
                        pos += 2;
                        uint32_t low = Hex4();
                        if (low >= 0xdc00 && low <= 0xdfff) cp = 0x10000 + ((cp - 0xd800) << 10) + (low - 0xdc00);
                        else pos = save;
                    }
                    // A lone surrogate has no UTF-8 form; the platform's encoder stores U+FFFD.
                    if (cp >= 0xd800 && cp <= 0xdfff) cp = 0xfffd;
                    Engine::Utf8::Append(out, static_cast<char32_t>(cp));
                    break;
                }
                default: Fail("bad escape");
            }
        }
    }

    std::string_view s;
    size_t pos = 0;
};

// Builds records from JSON in the test-case form (of which canonical JSON is a part).
class Builder {
public:
    // Fills the table behind {"$str": NAME}; without a "strings" member it stays empty. Empty
    // values use the shared empty text, as they do in Text.
    void Strings(const Json* j) {
        if (!j) return;
        if (j->type != Json::Type::Object) Refuse("\"strings\" must be an object");
        for (const auto& [name, v] : j->members) {
            if (v.type != Json::Type::String) Refuse("strings." + name + " must be a string");
            strings.emplace(name, v.text.empty() ? Engine::String::Empty() : Engine::String(v.text));
        }
    }
    void Objects(const Json* j) {
        if (!j) return;
        if (j->type != Json::Type::Object) Refuse("\"objects\" must be an object");
        // Each named row is built once, here, and later handed out by pointer. A "$str" inside one
        // is looked up at this point, so Strings must have run before.
        for (const auto& [name, v] : j->members) objects.emplace(name, Record<ItemMasterData>(v, "objects." + name));
    }


    // A record of class T; members left out keep the class's defaults.
    template <class T>
    std::shared_ptr<T> Record(const Json& j, const std::string& at) {
        auto r = std::make_shared<T>();
        // Driven by the JSON members rather than the member table, so that a name the class lacks
        // is refused instead of silently dropped.
        for (const JsonMember& field : Fields(j, at)) {
            std::string here = at + "." + field.first;
            bool known = false;
            ForEachMember<T>([&](const auto& m, size_t) {
                if (known || field.first != m.name) return;
                known = true;
                Set(r.get()->*m.field, field.second, here);
            });
            if (!known) Unknown(here);
        }
        return r;
    }

private:
    [[noreturn]] static void Unknown(const std::string& at) { Refuse("unknown member " + at); }

    static const std::vector<JsonMember>& Fields(const Json& j, const std::string& at) {
        if (j.type != Json::Type::Object) Refuse(at + " must be an object");
        return j.members;
    }

    // The reading counterpart of JsonOut::Value: the stored kind of the member decides which JSON
    // forms it accepts. The last branch is the integer list.
    template <class V>
    void Set(V& out, const Json& j, const std::string& at) {
        constexpr Stored kind = StoredAs<V>::kind;
        if constexpr (kind == Stored::Int32) out = Integer<int32_t>(j, at);
        else if constexpr (kind == Stored::Int64) out = Integer<int64_t>(j, at);
        else if constexpr (kind == Stored::Single) out = Single(j, at);
        else if constexpr (kind == Stored::Boolean) out = Bool(j, at);
        else if constexpr (kind == Stored::Text) out = Text(j, at);
        else if constexpr (kind == Stored::Row) out = Row<typename StoredAs<V>::Element>(j, at);
        else if constexpr (kind == Stored::RowList) out = Records<typename StoredAs<V>::Element>(j, at);
        else out = Ints(j, at);
    }

    // A reference member: null, the row itself, or (for item rows, the one class that entries
    // share) a named row of "objects".
    template <class R>
    std::shared_ptr<R> Row(const Json& j, const std::string& at) {
        if (j.type == Json::Type::Null) return nullptr;
        if constexpr (std::is_same_v<R, ItemMasterData>) {
            // A reference must be the object's only member; anything else is read as a row in
            // place. Each use of one name returns the same pointer, so the built graph really
            // shares the object.
            if (j.type == Json::Type::Object && j.members.size() == 1 && j.members[0].first == "$ref") {
                const Json& name = j.members[0].second;
                if (name.type != Json::Type::String) Refuse(at + ".$ref must be a string");
                auto it = objects.find(name.text);
                if (it == objects.end()) Refuse(at + " refers to unknown object \"" + name.text + "\"");
                return it->second;
            }
        }
        return Record<R>(j, at);
    }

    Engine::String Text(const Json& j, const std::string& at) {
        if (j.type == Json::Type::Null) return nullptr;
        if (j.type == Json::Type::String) return j.text.empty() ? Engine::String::Empty() : Engine::String(j.text);
        if (j.type == Json::Type::Object && j.members.size() == 1 && j.members[0].first == "$str" &&
            j.members[0].second.type == Json::Type::String) {
            auto it = strings.find(j.members[0].second.text);
            if (it == strings.end()) Refuse(at + " refers to unknown string \"" + j.members[0].second.text + "\"");
            return it->second;
        }
        Refuse(at + " must be a string, null or {\"$str\": NAME}");
    }

    static bool Bool(const Json& j, const std::string& at) {
        if (j.type != Json::Type::Bool) Refuse(at + " must be true or false");
        return j.boolean;
    }

    template <class I>
    static I Integer(const Json& j, const std::string& at) {
        // A fraction or exponent is refused by its spelling, even when the value is whole: 1.0 and
        // 1e3 both fail.
        if (j.type != Json::Type::Number || j.text.find_first_of(".eE") != std::string::npos)
            Refuse(at + " must be an integer");
        I v{};
        auto r = std::from_chars(j.text.data(), j.text.data() + j.text.size(), v);
        // The literal's grammar is already checked, so what fails here is a value too large for
        // the type, such as 2147483648 for a 32-bit member.
        if (r.ec != std::errc() || r.ptr != j.text.data() + j.text.size()) Refuse(at + " is out of range");
        return v;
    }

    static float Single(const Json& j, const std::string& at) {
        if (j.type == Json::Type::String) {
            if (j.text == "Infinity") return std::numeric_limits<float>::infinity();
            if (j.text == "-Infinity") return -std::numeric_limits<float>::infinity();
            if (j.text == "NaN") return std::numeric_limits<float>::quiet_NaN();
        }
        if (j.type != Json::Type::Number) Refuse(at + " must be a number, \"Infinity\", \"-Infinity\" or \"NaN\"");
        // strtof rounds the decimal text correctly (to nearest, ties to even) in the C locale.
        errno = 0;
        float f = std::strtof(j.text.c_str(), nullptr);
        // A literal such as 1e39 overflows to infinity and is refused; infinity has to be spelled
        // as a string. Values too small for a float are accepted as rounded, so 1e-60 becomes 0.
        if (std::isinf(f)) Refuse(at + " is beyond the float range");
        return f;
    }

    // A list as the platform builds it: new List(capacity) and one Add per element.
    template <class T>
    static Engine::List<T> Build(std::vector<T> elements, int64_t capacity) {
        // Replays the growth of the capacity, which becomes 4 from zero and doubles after that.
        // Five elements from capacity 0 give 4, then 8; four elements from capacity 3 give 6. The
        // 64-bit type keeps the doubling from overflowing before the limit is checked.
        int64_t c = capacity;
        for (int64_t count = 1; count <= static_cast<int64_t>(elements.size()); ++count)
            if (count > c) c = std::max<int64_t>(c == 0 ? 4 : c * 2, count);
        // By now c is at least the number of elements, so this check also covers the narrowing of
        // the size below.
        if (c > INT32_MAX) Refuse("list too long");
        auto n = static_cast<int32_t>(elements.size());
        return Engine::List<T>::FromStored(std::move(elements), static_cast<int32_t>(c), n);
    }

    // Splits LIST syntax into its element values and starting capacity.
    static const std::vector<Json>* ListItems(const Json& j, const std::string& at, int64_t& capacity) {
        // A plain array starts from capacity 0. The returned pointer leads into j, so the parsed
        // tree must live as long as the items are used.
        capacity = 0;
        if (j.type == Json::Type::Array) return &j.items;
        if (j.type == Json::Type::Object) {
            const Json* items = nullptr;
            // Needs its own flag, since 0 is a valid stated capacity and cannot mark a missing
            // one.
            bool hasCapacity = false;
            for (const auto& [k, v] : j.members) {
                if (k == "capacity") {
                    capacity = Integer<int32_t>(v, at + ".capacity");
                    if (capacity < 0) Refuse(at + ".capacity must not be negative");
                    hasCapacity = true;
                } else if (k == "items") {
                    if (v.type != Json::Type::Array) Refuse(at + ".items must be an array");
                    items = &v;
                } else {
                    Unknown(at + "." + k);
                }
            }
            if (!items || !hasCapacity) Refuse(at + " needs both \"capacity\" and \"items\"");
            return &items->items;
        }
        Refuse(at + " must be null, an array or {\"capacity\": N, \"items\": [...]}");
    }

    // Null elements stay in the list as null pointers. Other elements go through Record, not Row,
    // so each becomes a new object and the "$ref" form is not available here.
    template <class T>
    RecordList<T> Records(const Json& j, const std::string& at) {
        if (j.type == Json::Type::Null) return nullptr;
        int64_t capacity;
        const auto* items = ListItems(j, at, capacity);
        std::vector<std::shared_ptr<T>> elements;
        for (size_t i = 0; i < items->size(); ++i) {
            const Json& e = (*items)[i];
            elements.push_back(e.type == Json::Type::Null ? nullptr : Record<T>(e, at + "[" + std::to_string(i) + "]"));
        }
        return std::make_shared<Engine::List<std::shared_ptr<T>>>(Build(std::move(elements), capacity));
    }

    // Unlike row lists, integer lists cannot hold null: Integer refuses any element that is not a
    // number.
    IntList Ints(const Json& j, const std::string& at) {
        if (j.type == Json::Type::Null) return nullptr;
        int64_t capacity;
        const auto* items = ListItems(j, at, capacity);
        std::vector<int32_t> elements;
        for (size_t i = 0; i < items->size(); ++i) elements.push_back(Integer<int32_t>((*items)[i], at + "[" + std::to_string(i) + "]"));
        return std::make_shared<Engine::List<int32_t>>(Build(std::move(elements), capacity));
    }

    std::map<std::string, Engine::String> strings;
    std::map<std::string, std::shared_ptr<ItemMasterData>> objects;
};

}  // namespace

// Accepts either a bare PlayerData object, as ToCanonicalJson writes it, or a case with named
// strings and objects and a choice of root class. Only a Refusal becomes a failed Result; other
// exceptions, such as running out of memory, pass through to the caller.
Engine::Result<RecordFormat::AnyRecord> ParseRecordJson(std::string_view json) {
    try {
        Json doc = JsonParser(json).Document();
        if (doc.type != Json::Type::Object) Refuse("the record must be a JSON object");
        bool caseForm = false;
        // One of these names at the top level is enough to select the case form. PlayerData must
        // therefore have no stored member with such a name, or its canonical JSON would be
        // misread. The list has to match the one in the check below.
        for (const char* k : {"comment", "strings", "objects", "player", "rootType", "root"})
            if (doc.Find(k)) caseForm = true;
        Builder b;
        if (!caseForm) return RecordFormat::AnyRecord(b.Record<PlayerData>(doc, "player"));
        for (const auto& [k, v] : doc.members)
            if (k != "comment" && k != "strings" && k != "objects" && k != "player" && k != "rootType" && k != "root")
                Refuse("unknown member " + k);
        b.Strings(doc.Find("strings"));
        b.Objects(doc.Find("objects"));
        const Json* player = doc.Find("player");
        const Json* rootType = doc.Find("rootType");
        const Json* root = doc.Find("root");
        if (player) {
            if (rootType || root) Refuse("\"player\" and \"root\" exclude each other");
            return RecordFormat::AnyRecord(b.Record<PlayerData>(*player, "player"));
        }
        if (!rootType || !root || rootType->type != Json::Type::String) Refuse("a case needs \"player\", or \"rootType\" and \"root\"");
        const std::string& type = rootType->text;
        // Turns the class name from the text into a compile-time type: the lambda runs only for
        // the record class stored under that name. The result is empty when there is none.
        auto record = RecordFormat::ForClassNamed(
            type, [&](auto tag) -> RecordFormat::AnyRecord { return b.Record<typename decltype(tag)::type>(*root, "root"); });
        if (!record) Refuse("unknown rootType \"" + type + "\"");
        return std::move(*record);
    } catch (const Refusal& e) {
        return Engine::Fail(e.message);
    }
}

}  // namespace Velbrook
