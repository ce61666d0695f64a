#pragma once
// A query of one backend class: equality and not-equal filters (all must hold), an order on one or
// more keys, a limit and a skip. Unset limit: the backend's default (100); at most 1000.
#include <string>
#include <vector>

#include "engine/services/backend/BackendObject.h"

namespace Engine {

class BackendQuery {
public:
    explicit BackendQuery(std::string className) : className(std::move(className)) {}

    BackendQuery& WhereEqualTo(const std::string& key, BackendValue value) {
        conditions.push_back({key, false, std::move(value)});
        return *this;
    }
    // Objects without the key count as not equal.
    BackendQuery& WhereNotEqualTo(const std::string& key, BackendValue value) {
        conditions.push_back({key, true, std::move(value)});
        return *this;
    }
    // Each call adds a key after the earlier ones; ties are broken by the backend (objectId).
    BackendQuery& OrderByAscending(const std::string& key) {
        order.push_back(key);
        return *this;
    }
    BackendQuery& OrderByDescending(const std::string& key) {
        order.push_back("-" + key);
        return *this;
    }
    BackendQuery& Limit(int n) {
        limit = n;
        return *this;
    }
    BackendQuery& Skip(int n) {
        skip = n;
        return *this;
    }

    struct Condition {
        std::string key;
        bool notEqual;
        BackendValue value;
    };

    const std::string& ClassName() const { return className; }
    const std::vector<Condition>& Conditions() const { return conditions; }
    const std::vector<std::string>& Order() const { return order; }
    int LimitValue() const { return limit; }  // -1: not set
    int SkipValue() const { return skip; }

private:
    std::string className;
    std::vector<Condition> conditions;
    std::vector<std::string> order;
    int limit = -1;
    int skip = 0;
};

}  // namespace Engine
