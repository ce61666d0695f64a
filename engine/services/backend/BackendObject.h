#pragma once
// One object of a backend class: its keys with their values, and the changes not yet saved.
// Main thread only; BackendService applies a save's outcome on the main thread too.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>

namespace Engine {

// A key's value. JSON whole numbers arrive as int64_t, other numbers as double.
using BackendValue = std::variant<std::monostate, bool, int64_t, double, std::string>;

class BackendObject {
public:
    explicit BackendObject(std::string className) : className(std::move(className)) {}

    const std::string& ClassName() const { return className; }
    // Empty until the object has been saved (or came from a query).
    const std::string& ObjectId() const { return objectId; }
    // "YYYY-MM-DDTHH:MM:SS.mmmZ"; empty until known.
    const std::string& CreatedAt() const { return createdAt; }
    const std::string& UpdatedAt() const { return updatedAt; }

    void Set(const std::string& key, BackendValue value);
    void Set(const std::string& key, const char* value) { Set(key, BackendValue(std::string(value))); }
    void Set(const std::string& key, int value) { Set(key, BackendValue(static_cast<int64_t>(value))); }
    // Adds amount here at once and, at the next save, on the backend atomically: concurrent
    // increments from other clients all count, and the save brings back the backend's total.
    void Increment(const std::string& key, int64_t amount = 1);

    bool Has(const std::string& key) const { return fields.count(key) != 0; }
    std::optional<std::string> GetString(const std::string& key) const;
    // Numbers, whole or not (a fraction is cut off).
    std::optional<int64_t> GetInt(const std::string& key) const;
    std::optional<double> GetNumber(const std::string& key) const;
    const std::map<std::string, BackendValue>& Fields() const { return fields; }

    // True when there are changes a save would send.
    bool IsDirty() const { return !pending.empty(); }

    // A change waiting to be saved: a value, or an increment by `amount`.
    struct Change {
        bool increment = false;
        BackendValue value;
        int64_t amount = 0;
    };

    // For BackendService implementations. Take the changes to send; give them back after a failed
    // save (changes made meanwhile win; increments add up).
    std::map<std::string, Change> TakeChanges();
    void RestoreChanges(std::map<std::string, Change> sent);
    void SetServerFields(std::string id, std::string created, std::string updated);
    void SetServerValue(const std::string& key, BackendValue value) { fields[key] = std::move(value); }

private:
    std::string className;
    std::string objectId;
    std::string createdAt;
    std::string updatedAt;
    std::map<std::string, BackendValue> fields;
    std::map<std::string, Change> pending;
};

}  // namespace Engine
