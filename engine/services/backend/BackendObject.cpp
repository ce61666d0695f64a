/*
 * Keeps two maps in step: fields holds the values readers see at once, pending holds what the next
 * save has to send. Set and Increment write to both. A save empties pending through TakeChanges,
 * and if it fails the same map comes back through RestoreChanges, merged with whatever was changed
 * in between.
 */
#include "engine/services/backend/BackendObject.h"

namespace Engine {

void BackendObject::Set(const std::string& key, BackendValue value) {
    fields[key] = value;
    pending[key] = Change{false, std::move(value), 0};
}

void BackendObject::Increment(const std::string& key, int64_t amount) {
    // A missing key is created here as monostate, so the last branch applies: a first Increment by
    // 3 leaves 3.
    BackendValue& v = fields[key];
    if (auto* i = std::get_if<int64_t>(&v)) *i += amount;
    else if (auto* d = std::get_if<double>(&v)) *d += static_cast<double>(amount);
    else v = amount;
    auto it = pending.find(key);
    // v already holds the new total here. Set to 5 and then Increment by 2 therefore leaves a
    // pending set of 7, while two increments of 2 and 3 stay one increment of 5.
    if (it == pending.end()) pending[key] = Change{true, {}, amount};
    else if (it->second.increment) it->second.amount += amount;
    else it->second = Change{false, v, 0};  // a set followed by an increment is a set of the sum
}

std::optional<std::string> BackendObject::GetString(const std::string& key) const {
    auto it = fields.find(key);
    if (it == fields.end()) return std::nullopt;
    if (auto* s = std::get_if<std::string>(&it->second)) return *s;
    return std::nullopt;
}

std::optional<int64_t> BackendObject::GetInt(const std::string& key) const {
    auto it = fields.find(key);
    if (it == fields.end()) return std::nullopt;
    if (auto* i = std::get_if<int64_t>(&it->second)) return *i;
    if (auto* d = std::get_if<double>(&it->second)) return static_cast<int64_t>(*d);
    return std::nullopt;
}

std::optional<double> BackendObject::GetNumber(const std::string& key) const {
    auto it = fields.find(key);
    if (it == fields.end()) return std::nullopt;
    if (auto* i = std::get_if<int64_t>(&it->second)) return static_cast<double>(*i);
    if (auto* d = std::get_if<double>(&it->second)) return *d;
    return std::nullopt;
}

std::map<std::string, BackendObject::Change> BackendObject::TakeChanges() {
    // Swapping leaves pending empty, so changes made while the save is under way collect
    // separately.
    std::map<std::string, Change> out;
    out.swap(pending);
    return out;
}

void BackendObject::RestoreChanges(std::map<std::string, Change> sent) {
    for (auto& [key, change] : sent) {
        auto it = pending.find(key);
        if (it == pending.end()) pending.emplace(key, std::move(change));
        else if (it->second.increment && change.increment) it->second.amount += change.amount;
        else if (it->second.increment && !change.increment) {
            // The unsent set comes first; the later increment folds into it.
            BackendValue base = change.value;
            if (auto* i = std::get_if<int64_t>(&base)) *i += it->second.amount;
            it->second = Change{false, base, 0};
        }
        // A newer set wins over anything older.
    }
}

void BackendObject::SetServerFields(std::string id, std::string created, std::string updated) {
    // An empty string means the reply did not carry that field, so the known value stays.
    if (!id.empty()) objectId = std::move(id);
    if (!created.empty()) createdAt = std::move(created);
    if (!updated.empty()) updatedAt = std::move(updated);
}

}  // namespace Engine
