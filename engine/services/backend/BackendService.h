#pragma once
// The hosted backend the online features use: an account, objects of named classes, queries.
//
// Every operation is asynchronous: it returns at once and its completion runs later on the main
// thread (through the MainThreadQueue the implementation was given), never inside the call.
// A completion reports success or an error with a message; an empty completion is allowed.
// Operations run in the order they were called. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Result.h"
#include "engine/services/backend/BackendObject.h"
#include "engine/services/backend/BackendQuery.h"

namespace Engine {

using BackendObjectPtr = std::shared_ptr<BackendObject>;
using BackendCompletion = std::function<void(const Result<void>&)>;
using BackendFindCompletion = std::function<void(const Result<std::vector<BackendObjectPtr>>&)>;

class BackendService {
public:
    virtual ~BackendService() = default;

    // A new user; on success it is also the current user.
    virtual void SignUp(const std::string& username, const std::string& password, BackendCompletion done) = 0;
    // On success the user becomes the current user; on failure the current user stays.
    virtual void LogIn(const std::string& username, const std::string& password, BackendCompletion done) = 0;
    virtual void LogOut(BackendCompletion done) = 0;
    // The user name of the current user, as of the last completed sign-up or log-in.
    virtual std::optional<std::string> CurrentUserName() const = 0;

    // Creates the object (no ObjectId yet) or sends its unsaved changes. On success the object
    // holds its ObjectId, dates and the backend's values of incremented keys; on failure its
    // changes stay unsaved.
    virtual void Save(BackendObjectPtr object, BackendCompletion done) = 0;
    void IncrementAndSave(const BackendObjectPtr& object, const std::string& key, int64_t amount,
                          BackendCompletion done) {
        object->Increment(key, amount);
        Save(object, std::move(done));
    }
    // Reads the object's keys again from the backend.
    virtual void Fetch(BackendObjectPtr object, BackendCompletion done) = 0;
    virtual void Delete(BackendObjectPtr object, BackendCompletion done) = 0;
    virtual void Find(const BackendQuery& query, BackendFindCompletion done) = 0;
};

}  // namespace Engine
