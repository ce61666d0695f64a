#pragma once
// An immutable, nullable text with identity, as the game's records hold it.
//
// The saved record stores a text once and refers to it wherever the same text object occurs
// again, and it stores the empty text as one shared instance. To write a save back exactly as
// it was read, a text must therefore remember which object it is, not only what it says.
// Copies of a String share the object; equality (==) compares the texts, SameObject the objects.
#include <memory>
#include <string>
#include <string_view>

namespace Engine {

class String {
public:
    // The null text.
    String() = default;
    String(std::nullptr_t) {}
    // A new text object; the empty text is always the one shared empty instance.
    String(std::string text) : data(text.empty() ? EmptyInstance() : std::make_shared<const std::string>(std::move(text))) {}
    String(const char* text) : String(std::string(text)) {}
    String(std::string_view text) : String(std::string(text)) {}

    static String Empty() {
        String s;
        s.data = EmptyInstance();
        return s;
    }

    bool IsNull() const { return data == nullptr; }
    // The text; the null text reads as empty.
    const std::string& str() const { return data ? *data : EmptyInstance().operator*(); }
    operator std::string_view() const { return str(); }
    bool empty() const { return str().empty(); }

    // Null equals only null; otherwise compares the texts.
    friend bool operator==(const String& a, const String& b) {
        if (a.IsNull() || b.IsNull()) return a.IsNull() && b.IsNull();
        return a.data == b.data || *a.data == *b.data;
    }
    friend bool operator==(const String& a, std::string_view b) { return !a.IsNull() && a.str() == b; }
    friend bool operator==(const String& a, const char* b) { return a == std::string_view(b); }
    friend bool operator==(const String& a, const std::string& b) { return a == std::string_view(b); }

    static bool SameObject(const String& a, const String& b) { return a.data == b.data; }
    // Identity of the text object (null for the null text), for writers that store shared texts once.
    const void* Identity() const { return data.get(); }

private:
    static const std::shared_ptr<const std::string>& EmptyInstance() {
        static const std::shared_ptr<const std::string> empty = std::make_shared<const std::string>();
        return empty;
    }
    std::shared_ptr<const std::string> data;
};

}  // namespace Engine
