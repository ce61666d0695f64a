/*
 * Turns one HTTP request into one ApiResponse. Handle refuses unreadable text, answers health
 * probes, checks the application keys and resolves a session token to a user; Route then picks a
 * handler by path and method. The handlers validate bodies and queries against the key table
 * before the store is called, and leave rules that depend on the stored row, such as ownership, to
 * the store's outcome. Requests share the session cache and the per-address limiter. A background
 * thread, started by the constructor and joined by the destructor, purges old rows meanwhile.
 */
#include "server/Api.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

#include "server/Dates.h"
#include "server/Secrets.h"

namespace VelbrookServer {
namespace {

using json = nlohmann::json;

// Parse REST error codes.
constexpr int kOtherCause = -1;
constexpr int kInternalError = 1;
constexpr int kObjectNotFound = 101;
constexpr int kInvalidJson = 107;
constexpr int kInvalidKeyName = 105;
constexpr int kIncorrectType = 111;
constexpr int kOperationForbidden = 119;
constexpr int kValidationError = 142;
constexpr int kRequestLimitExceeded = 155;
constexpr int kUsernameMissing = 200;
constexpr int kPasswordMissing = 201;
constexpr int kUsernameTaken = 202;
constexpr int kInvalidSessionToken = 209;

// Used when a query names no limit.
constexpr int kDefaultLimit = 100;
// A larger limit is lowered to this without an error.
constexpr int kMaxLimit = 1000;

// Seconds a client is asked to wait when the database is unavailable (Retry-After).
constexpr int kRetryAfterSeconds = 5;

// The one class name Route accepts after /classes/; another name is refused before the session is
// looked at.
const char* kClass = "Present";

// Writes compact JSON on one line. The replace handler turns invalid UTF-8 into U+FFFD; with the
// library's default handler, dump would throw while an answer is being built.
std::string Dump(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

// Codes without a line here answer 400, including kOperationForbidden and kOtherCause. Callers
// that need 403, 405, 503 or the 404 of an unknown route overwrite the status afterwards, so a new
// code needs either a line here or that step.
ApiResponse Error(int code, const std::string& text) {
    int status = 400;
    if (code == kObjectNotFound) status = 404;
    if (code == kInternalError) status = 500;
    if (code == kRequestLimitExceeded) status = 429;
    return ApiResponse{status, Dump(json{{"code", code}, {"error", text}}), {}, {}};
}

// A fault of the server's own, not the database's.
ApiResponse Internal(const std::string& what) {
    // The detail goes to stderr alone; the client gets a fixed text.
    std::fprintf(stderr, "velbrook-server: internal error: %s\n", what.c_str());
    return Error(kInternalError, "internal server error");
}

// The store logs its failures itself (a few lines however many requests fail).
ApiResponse StoreError(const std::string& what) {
    ApiResponse r = Error(kInternalError, IsUnavailable(what) ? "the database is unavailable, try again later"
                                                            : "internal server error");
    if (IsUnavailable(what)) {
        // Only the status changes from 500 to 503; the code in the body stays kInternalError.
        r.status = 503;
        r.headers.emplace_back("Retry-After", std::to_string(kRetryAfterSeconds));
    }
    return r;
}

// Also carries answers with other statuses: 201 for creations, and 503 from Health, whose body has
// a status member instead of a code.
ApiResponse Ok(const json& body, int status = 200) { return ApiResponse{status, Dump(body), {}, {}}; }

// Well-formed UTF-8 (no overlong forms, surrogates or code points past U+10FFFF) without NUL.
bool IsCleanText(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        if (c == 0) return false;
        if (c < 0x80) {
            ++i;
            continue;
        }
        // The number of continuation bytes after the lead byte, not the length of the whole
        // sequence.
        size_t n;
        uint32_t cp;
        // C0 and C1 could only start overlong forms, and F5 and above only code points past
        // U+10FFFF, so they fall through to the refusal, as does a continuation byte in lead
        // position.
        if (c >= 0xC2 && c <= 0xDF) n = 1, cp = c & 0x1F;
        else if (c >= 0xE0 && c <= 0xEF) n = 2, cp = c & 0x0F;
        else if (c >= 0xF0 && c <= 0xF4) n = 3, cp = c & 0x07;
        else return false;
        // i + n is the index of the sequence's last byte, so it must lie inside the text. A lone
        // C3 at the end has i = 0, n = 1 and size 1, and is refused before s[i + k] reads past the
        // end.
        if (i + n >= s.size()) return false;
        for (size_t k = 1; k <= n; ++k) {
            auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Catches what the lead byte alone cannot: E0 80 80 decodes to 0 and is overlong, ED A0 80
        // gives D800, a surrogate, and F4 90 80 80 gives 110000, past the last code point.
        if ((n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += n + 1;
    }
    return true;
}

// A NUL in any key or text of a JSON value (the parser has refused invalid UTF-8 already).
// PostgreSQL text cannot hold NUL, and libpq would cut the value there.
bool HasNul(const json& j) {
    // Strings end the recursion; objects and arrays descend into their members, and numbers,
    // booleans and null reach the final false.
    if (j.is_string()) return j.get_ref<const std::string&>().find('\0') != std::string::npos;
    if (j.is_object()) {
        for (auto& [key, value] : j.items())
            if (key.find('\0') != std::string::npos || HasNul(value)) return true;
    }
    if (j.is_array()) {
        for (const json& v : j)
            if (HasNul(v)) return true;
    }
    return false;
}

// Decides which JSON form a where value must have and how FilterValueOf converts it.
enum class KeyType { Text, Integer, Date };

// Ties a key's JSON name to its store column and to the type it is compared as.
struct KeyInfo {
    const char* name;
    PresentColumn column;
    KeyType type;
};

// The complete list of keys clients may name: where, order, creation and update all look names up
// here, and an unlisted name is refused. Listing a key makes it filterable and sortable at once;
// whether it may be written is decided by the switches in CreatePresent and UpdatePresent.
constexpr KeyInfo kKeys[] = {
    {"objectId", PresentColumn::ObjectId, KeyType::Text},
    {"UserName", PresentColumn::UserName, KeyType::Text},
    {"PlayerName", PresentColumn::PlayerName, KeyType::Text},
    {"Message", PresentColumn::Message, KeyType::Text},
    {"DecoId", PresentColumn::DecoId, KeyType::Integer},
    {"ReadCount", PresentColumn::ReadCount, KeyType::Integer},
    {"PointCount", PresentColumn::PointCount, KeyType::Integer},
    {"createdAt", PresentColumn::CreatedAt, KeyType::Date},
    {"updatedAt", PresentColumn::UpdatedAt, KeyType::Date},
};

// Names match exactly, case included, so "username" is not found here. The result points into the
// static table and needs no freeing; nullptr means unknown.
const KeyInfo* FindKey(const std::string& name) {
    for (const KeyInfo& k : kKeys)
        if (name == k.name) return &k;
    return nullptr;
}

// Whole numbers in the 32-bit range the game reads them into; 3.0 counts as 3.
std::optional<int64_t> Int32Of(const json& v) {
    // True for signed and unsigned integers alike; the library keeps a non-negative literal as
    // unsigned.
    if (v.is_number_integer()) {
        int64_t i = v.get<int64_t>();
        // Without this test a large unsigned value would wrap in the conversion above:
        // 18446744073709551615 becomes -1, which the range check below would accept.
        if (v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
            return std::nullopt;
        if (i < std::numeric_limits<int32_t>::min() || i > std::numeric_limits<int32_t>::max()) return std::nullopt;
        return i;
    }
    if (v.is_number_float()) {
        double d = v.get<double>();
        // All of this must hold before the cast, because converting an out-of-range double to an
        // integer is undefined. 2.5 fails the floor test, and 2147483648.0 fails the upper bound.
        if (!std::isfinite(d) || d != std::floor(d) || d < std::numeric_limits<int32_t>::min() ||
            d > std::numeric_limits<int32_t>::max())
            return std::nullopt;
        return static_cast<int64_t>(d);
    }
    return std::nullopt;
}

// Code points of valid UTF-8 (the JSON parser has checked it).
size_t CodePoints(const std::string& s) {
    // Counts the bytes that are not continuation bytes, one for each character's start: C3 A9
    // counts as 1. Combining marks count separately.
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// Optional columns without a value are left out of the object instead of being written as null;
// the two counters are written even when 0.
json PresentJson(const PresentRow& p) {
    json j = {{"objectId", p.objectId}, {"UserName", p.userName}};
    if (p.playerName) j["PlayerName"] = *p.playerName;
    if (p.message) j["Message"] = *p.message;
    if (p.decoId) j["DecoId"] = *p.decoId;
    j["ReadCount"] = p.readCount;
    j["PointCount"] = p.pointCount;
    j["createdAt"] = FormatDate(p.createdAt);
    j["updatedAt"] = FormatDate(p.updatedAt);
    return j;
}

// The token comes from the caller because the store is given only its hash. The password hash in
// the row is deliberately not copied into the answer.
json UserJson(const UserRow& u, const std::string& sessionToken) {
    return json{{"objectId", u.objectId},
                {"username", u.username},
                {"createdAt", FormatDate(u.createdAt)},
                {"updatedAt", FormatDate(u.updatedAt)},
                {"sessionToken", sessionToken}};
}

// A JSON object, or the error to answer.
std::variant<json, ApiResponse> ParseObject(const std::string& text, const char* what = "invalid JSON") {
    // The false argument turns exceptions off, so a syntax error yields a discarded value, which
    // the next line tests.
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return Error(kInvalidJson, what);
    if (HasNul(j)) return Error(kValidationError, "a text contains a NUL character");
    return j;
}

// Keeps an absent parameter apart from an empty one: "order=" returns an empty string, which
// FindPresents refuses, while no order at all is accepted.
std::optional<std::string> Param(const ApiRequest& r, const std::string& name) {
    auto it = r.query.find(name);
    if (it == r.query.end()) return std::nullopt;
    return it->second;
}

// from_chars skips no blanks and takes no plus sign, and the end test demands that the whole text
// was used: "10x" stops at the x and fails. An empty text or a number beyond 64 bits sets ec; "-1"
// parses and is refused by the sign test.
std::optional<int64_t> NonNegative(const std::string& s) {
    int64_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || v < 0) return std::nullopt;
    return v;
}

// The text checks shared by creation and update. An empty optional: fine.
std::optional<ApiResponse> CheckText(const ServerSettings& settings, const std::string& key, const json& v) {
    // Null is allowed and means no text; OptionalText turns it into an empty optional.
    if (v.is_null()) return std::nullopt;
    if (!v.is_string()) return Error(kIncorrectType, key + " must be a string");
    // Serves two keys only: whatever is not Message gets the player name's limit. A third text key
    // would need its own case here.
    size_t limit = key == "Message" ? settings.maxMessageChars : settings.maxPlayerNameChars;
    if (CodePoints(v.get_ref<const std::string&>()) > limit)
        return Error(kValidationError, key + " is longer than " + std::to_string(limit) + " characters");
    return std::nullopt;
}

// Call after CheckText has passed: get<std::string> throws on a value that is neither null nor a
// string.
std::optional<std::string> OptionalText(const json& v) {
    if (v.is_null()) return std::nullopt;
    return v.get<std::string>();
}

// A where value for a key of `type`; the error when it does not fit.
std::optional<ApiResponse> FilterValueOf(const KeyInfo& key, const json& v, FilterValue& out) {
    // Null fits a key of any type, so it is handled before the type switch; monostate carries it
    // to the store.
    if (v.is_null()) {
        out = std::monostate{};
        return std::nullopt;
    }
    switch (key.type) {
        case KeyType::Text:
            if (!v.is_string()) return Error(kIncorrectType, std::string(key.name) + " is compared with a string");
            out = v.get<std::string>();
            return std::nullopt;
        case KeyType::Integer: {
            if (!v.is_number()) return Error(kIncorrectType, std::string(key.name) + " is compared with a number");
            auto i = Int32Of(v);
            // A number can still fail here, for example 2.5 or 3000000000, hence the second
            // message.
            if (!i) return Error(kIncorrectType, std::string(key.name) + " is compared with a 32-bit whole number");
            out = *i;
            return std::nullopt;
        }
        case KeyType::Date: {
            if (!v.is_object() || v.value("__type", "") != "Date" || !v.contains("iso") || !v["iso"].is_string())
                return Error(kIncorrectType, std::string(key.name) + " is compared with {\"__type\":\"Date\",\"iso\":...}");
            auto ms = ParseDate(v["iso"].get<std::string>());
            if (!ms) return Error(kIncorrectType, std::string(key.name) + ": bad date");
            out = *ms;
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// Tells a date literal from an operator object, since both are JSON objects:
// {"__type":"Date","iso":...} is a value to compare with, {"$ne":...} a condition.
bool IsDateValue(const json& v) { return v.is_object() && v.contains("__type"); }

// Every string a request brings that reaches the store or the rules: path, query, the headers
// used. JSON texts are checked where they are parsed.
bool RequestTextIsClean(const ApiRequest& r) {
    if (!IsCleanText(r.path)) return false;
    for (const auto& [name, value] : r.query)
        if (!IsCleanText(name) || !IsCleanText(value)) return false;
    // The headers are optional, so an absent one is skipped; the pointers avoid copying the
    // strings.
    for (const auto* header : {&r.appId, &r.restKey, &r.sessionToken, &r.forwardedFor})
        if (*header && !IsCleanText(**header)) return false;
    return true;
}

// Negative settings become 0. A NaN does too, because std::max keeps its first argument when the
// comparison is false. Fractions are rounded to whole milliseconds: 0.25 gives 250.
std::chrono::milliseconds Milliseconds(double seconds) {
    return std::chrono::milliseconds(static_cast<int64_t>(std::llround(std::max(0.0, seconds) * 1000)));
}

}  // namespace

Api::Api(const ServerSettings& settings, Store& store)
    : settings(settings),
      store(store),
      authLimiter(settings.authPerMinute, settings.authBurst),
      sessions(Milliseconds(settings.sessionCacheSeconds)) {
    // An entry that cannot be parsed is reported and left out of the list; the server starts all
    // the same.
    for (const std::string& proxy : settings.trustedProxies)
        if (!proxies.Add(proxy))
            std::fprintf(stderr, "velbrook-server: not an address or network: %s\n", proxy.c_str());
    // Started last, when the members set up above are ready, since the thread works on this object
    // at once.
    purger = std::thread([this] { Purges(); });
}

Api::~Api() {
    {
        // The flag is set under the mutex the purger holds between testing it and starting to
        // wait, so the wake-up below cannot fall into that gap and be lost.
        std::lock_guard lock(purgeMutex);
        purgeStop = true;
    }
    purgeWake.notify_all();
    // The mutex must be released by now, because the purger takes it again before it can leave its
    // loop. Joining here keeps the thread from using members that are already destroyed.
    purger.join();
}

// Expired sessions would otherwise stay for ever (nothing else removes them), and so would the
// memory of every counted read. Each process purges; the statements are idempotent.
void Api::Purges() {
    // The 10 ms floor matters for an interval of 0 or less, where the wait would return at once
    // and the loop would query the database without rest.
    auto interval = std::max(Milliseconds(settings.purgeIntervalSeconds), std::chrono::milliseconds(10));
    std::unique_lock lock(purgeMutex);
    while (!purgeStop) {
        // No predicate is needed: the flag is tested on the next line, and a spurious wake merely
        // starts a round early.
        purgeWake.wait_for(lock, interval);
        if (purgeStop) break;
        // Store calls run without the mutex, so the destructor can set the flag during a slow
        // purge.
        lock.unlock();
        int64_t now = NowMilliseconds();
        // The cut-off for counted reads: one older than the read interval no longer keeps its
        // reader from counting again.
        int64_t readsBefore = now - Milliseconds(settings.readIntervalSeconds).count();
        bool more = true;
        // Bounds a round to 100 bites; whatever is left waits for the next interval.
        for (int bite = 0; bite < 100 && more; ++bite) {
            auto purged = store.Purge(now, readsBefore);
            // A failed purge ends the round just as an exhausted one does, and the next interval
            // tries again.
            more = purged.ok() && *purged;
            // A pause between bites leaves the database to the requests.
            if (more) {
                lock.lock();
                // Here the predicate makes a stop request end the pause at once, even if it was
                // set before the wait began.
                purgeWake.wait_for(lock, std::chrono::milliseconds(20), [&] { return purgeStop; });
                lock.unlock();
            }
        }
        // The loop condition reads the flag and wait_for needs the lock held, so it is taken again
        // before the next turn.
        lock.lock();
    }
}

// Load balancers and container runtimes probe this without the application's keys. It says
// whether this process serves and its database answers within the deadline, nothing about
// users or records.
ApiResponse Api::Health() {
    if (auto ping = store.Ping(); !ping.ok()) {
        ApiResponse r = Ok(json{{"status", "database unavailable"}}, 503);
        r.headers.emplace_back("Retry-After", std::to_string(kRetryAfterSeconds));
        return r;
    }
    return Ok(json{{"status", "ok"}});
}

// The order matters: text is checked before anything compares or stores it, and /health is
// answered before the keys are demanded. A session token that is sent must be valid on every later
// route, /login included; without one the user stays empty and Route decides whether that is
// enough.
ApiResponse Api::Handle(const ApiRequest& request) {
    if (!RequestTextIsClean(request))
        return Error(kInvalidJson, "the path, query or a header is not UTF-8 text or contains a NUL character");
    if (request.path == "/health") {
        if (request.method == "GET" || request.method == "HEAD") return Health();
        ApiResponse e = Error(kOtherCause, "method not allowed");
        e.status = 405;
        return e;
    }
    // Presence is tested first, because the comparisons dereference the optionals.
    if (!request.appId || !request.restKey || !Secrets::ConstantTimeEqual(*request.appId, settings.appId) ||
        !Secrets::ConstantTimeEqual(*request.restKey, settings.restKey)) {
        // Sets 403 by hand, since Error maps this code to 400, as the handlers' own refusals with
        // the same code keep it.
        ApiResponse r = Error(kOperationForbidden, "unauthorized");
        r.status = 403;
        return r;
    }
    std::optional<UserRow> user;
    if (request.sessionToken) {
        // The cache and the store are both keyed by this hash, so neither is handed the token
        // itself.
        std::string tokenHash = Secrets::HashToken(*request.sessionToken);
        int64_t now = NowMilliseconds();
        // A hit spares the store query; a miss asks the store and fills the cache for the
        // following requests.
        user = sessions.Find(tokenHash, now);
        if (!user) {
            auto found = store.FindSessionUser(tokenHash, now);
            if (!found.ok()) return StoreError(found.error());
            // The lookup itself worked, but no user belongs to this token at this time.
            if (!*found) return Error(kInvalidSessionToken, "Invalid session token");
            // The cache entry must be made before the next line moves the user out of the found
            // session.
            sessions.Put(tokenHash, **found);
            user = std::move((*found)->user);
        }
    }
    return Route(request, user);
}

// user is set only if Handle resolved a session token, which is why the branches below may
// dereference r.sessionToken once they have tested user.
ApiResponse Api::Route(const ApiRequest& r, const std::optional<UserRow>& user) {
    const std::string& m = r.method;
    const std::string& p = r.path;
    auto wrongMethod = [] {
        ApiResponse e = Error(kOtherCause, "method not allowed");
        e.status = 405;
        return e;
    };
    if (p == "/users") return m == "POST" ? SignUp(r) : wrongMethod();
    if (p == "/login") return m == "GET" || m == "POST" ? LogIn(r) : wrongMethod();
    if (p == "/users/me") {
        if (m != "GET") return wrongMethod();
        if (!user) return Error(kInvalidSessionToken, "Invalid session token");
        return Ok(UserJson(*user, *r.sessionToken));
    }
    if (p == "/logout") {
        if (m != "POST") return wrongMethod();
        if (!user) return Error(kInvalidSessionToken, "Invalid session token");
        std::string tokenHash = Secrets::HashToken(*r.sessionToken);
        auto deleted = store.DeleteSession(tokenHash);
        if (!deleted.ok()) return StoreError(deleted.error());
        // Erased only after the store has deleted the row: the other way round, a request arriving
        // in between would find the session and cache it again. If the delete fails, the cached
        // session stays and the client can repeat the logout.
        sessions.Erase(tokenHash);
        return Ok(json::object());
    }
    const std::string classes = "/classes/";
    // Starting the reverse search at position 0 makes this a prefix test.
    if (p.rfind(classes, 0) == 0) {
        // "/classes/Present/abc" leaves "Present/abc", which splits into class "Present" and id
        // "abc". "/classes/Present" leaves just the class and addresses the collection.
        std::string rest = p.substr(classes.size());
        std::string className = rest.substr(0, rest.find('/'));
        std::string objectId = rest.size() > className.size() ? rest.substr(className.size() + 1) : "";
        if (className != kClass) return Error(kOperationForbidden, "class " + className + " is not open to clients");
        if (!user) return Error(kOperationForbidden, "Permission denied, user needs to be authenticated.");
        // Compares lengths instead of testing for an empty id, so that "Present/" with its
        // trailing slash is not taken for the collection; it gets the 404 below.
        if (rest.size() == className.size()) {
            if (m == "POST") return CreatePresent(r, *user);
            if (m == "GET") return FindPresents(r);
            return wrongMethod();
        }
        if (objectId.empty() || objectId.find('/') != std::string::npos) {
            ApiResponse e = Error(kOtherCause, "unknown route");
            e.status = 404;
            return e;
        }
        if (m == "GET") return GetPresent(objectId);
        if (m == "PUT") return UpdatePresent(r, objectId, *user);
        if (m == "DELETE") return DeletePresent(objectId, *user);
        return wrongMethod();
    }
    ApiResponse e = Error(kOtherCause, "unknown route");
    e.status = 404;
    return e;
}

// Runs the cheap checks first, then the two limits, then the hashing and the writes, so a
// malformed request uses up no allowance and a refused one costs no hash.
ApiResponse Api::SignUp(const ApiRequest& r) {
    auto parsed = ParseObject(r.body);
    if (auto* e = std::get_if<ApiResponse>(&parsed)) return *e;
    json* body = &std::get<json>(parsed);
    for (auto& [key, value] : body->items())
        if (key != "username" && key != "password") return Error(kInvalidKeyName, "unknown key " + key);
    // operator[] adds a null member for a missing key, so missing and null are treated alike
    // below. This has to follow the unknown-key loop, and the first reference survives the second
    // insertion because the library's default object is a std::map.
    const json& name = (*body)["username"];
    const json& password = (*body)["password"];
    if (name.is_null() || (name.is_string() && name.get_ref<const std::string&>().empty()))
        return Error(kUsernameMissing, "bad or missing username");
    if (!name.is_string()) return Error(kIncorrectType, "username must be a string");
    if (password.is_null() || (password.is_string() && password.get_ref<const std::string&>().empty()))
        return Error(kPasswordMissing, "password is required");
    if (!password.is_string()) return Error(kIncorrectType, "password must be a string");
    const std::string& username = name.get_ref<const std::string&>();
    const std::string& pass = password.get_ref<const std::string&>();
    // The name is limited in characters, the password in bytes.
    if (CodePoints(username) > settings.maxUsernameChars)
        return Error(kValidationError, "username is longer than " + std::to_string(settings.maxUsernameChars));
    if (pass.size() > settings.maxPasswordBytes)
        return Error(kValidationError, "password is longer than " + std::to_string(settings.maxPasswordBytes));
    if (!authLimiter.Allow(ClientAddress(r.clientAddress, r.forwardedFor, proxies)))
        return Error(kRequestLimitExceeded, "too many requests, try again later");
    // All addresses together: new accounts from many addresses at once (rotating them defeats
    // the limit above) are bounded too.
    int64_t now = NowMilliseconds();
    // At least one sign-up a minute stays possible: 0.4 is raised to 1. Other fractions are
    // rounded, so 2.5 becomes 3.
    auto perMinute = static_cast<int64_t>(std::llround(std::max(1.0, settings.signUpsPerMinute)));
    auto allowed = store.TakeSignUp(SignUpBudget{perMinute, perMinute, now});
    if (!allowed.ok()) return StoreError(allowed.error());
    if (!*allowed) return Error(kRequestLimitExceeded, "too many sign-ups just now, try again later");

    auto hash = Secrets::HashPassword(pass);
    if (!hash) return Internal("password hashing failed");
    UserRow user{Secrets::NewObjectId(), username, *hash, now, now};
    auto created = store.CreateUser(user);
    if (!created.ok()) return StoreError(created.error());
    // There is no lookup beforehand; the insertion itself reports a name already in use, so two
    // simultaneous sign-ups cannot both pass an earlier check.
    if (!*created) return Error(kUsernameTaken, "Account already exists for this username.");
    std::string token = Secrets::NewSessionToken();
    // The store gets the hash and the client the token, which appears only in this answer. Times
    // are in milliseconds, so a lifetime of 3600 seconds adds 3600000. The account already exists
    // if this call fails, and the client can go on with /login.
    auto session = store.CreateSession(Secrets::HashToken(token), user.objectId, now,
                                       now + settings.sessionLifetimeSeconds * 1000);
    if (!session.ok()) return StoreError(session.error());
    ApiResponse response =
        Ok(json{{"objectId", user.objectId}, {"createdAt", FormatDate(now)}, {"sessionToken", token}}, 201);
    response.location = "/users/" + user.objectId;
    return response;
}

ApiResponse Api::LogIn(const ApiRequest& r) {
    std::optional<std::string> username, password;
    if (r.method == "GET") {
        username = Param(r, "username");
        password = Param(r, "password");
    } else {
        auto parsed = ParseObject(r.body);
        if (auto* e = std::get_if<ApiResponse>(&parsed)) return *e;
        json* body = &std::get<json>(parsed);
        for (auto& [key, value] : body->items()) {
            if (key != "username" && key != "password") return Error(kInvalidKeyName, "unknown key " + key);
            // Null is a type error here, whereas SignUp reports it as a missing value.
            if (!value.is_string()) return Error(kIncorrectType, key + " must be a string");
        }
        if (body->contains("username")) username = (*body)["username"].get<std::string>();
        if (body->contains("password")) password = (*body)["password"].get<std::string>();
    }
    if (!username || username->empty()) return Error(kUsernameMissing, "username is required.");
    if (!password || password->empty()) return Error(kPasswordMissing, "password is required.");
    // SignUp refuses values this long, so they are answered like wrong credentials, before the
    // limiter or the store is involved.
    if (password->size() > settings.maxPasswordBytes || CodePoints(*username) > settings.maxUsernameChars)
        return Error(kObjectNotFound, "Invalid username/password.");
    // The same limiter as in SignUp, so both kinds of request from an address draw on one
    // allowance.
    if (!authLimiter.Allow(ClientAddress(r.clientAddress, r.forwardedFor, proxies)))
        return Error(kRequestLimitExceeded, "too many requests, try again later");

    auto user = store.FindUserByName(*username);
    if (!user.ok()) return StoreError(user.error());
    if (!*user) {
        // As slow as a wrong password, so that timing does not tell which names exist.
        Secrets::VerifyNothing(*password);
        return Error(kObjectNotFound, "Invalid username/password.");
    }
    // The same code and text as for an unknown name, so the answer does not tell which of the two
    // was wrong.
    if (!Secrets::VerifyPassword((*user)->passwordHash, *password))
        return Error(kObjectNotFound, "Invalid username/password.");
    std::string token = Secrets::NewSessionToken();
    int64_t now = NowMilliseconds();
    auto session = store.CreateSession(Secrets::HashToken(token), (*user)->objectId, now,
                                       now + settings.sessionLifetimeSeconds * 1000);
    if (!session.ok()) return StoreError(session.error());
    return Ok(UserJson(**user, token));
}

ApiResponse Api::CreatePresent(const ApiRequest& r, const UserRow& user) {
    auto parsed = ParseObject(r.body);
    if (auto* e = std::get_if<ApiResponse>(&parsed)) return *e;
    json* body = &std::get<json>(parsed);
    int64_t now = NowMilliseconds();
    PresentRow row;
    // Both dates come from one clock reading, which is also the createdAt sent back.
    row.createdAt = row.updatedAt = now;
    // The loop sees only keys that are present, so a body without UserName has to be caught after
    // it.
    bool hasUserName = false;
    for (auto& [key, value] : body->items()) {
        const KeyInfo* info = FindKey(key);
        if (!info) return Error(kInvalidKeyName, "unknown key " + key);
        if (value.is_object() && value.contains("__op"))
            return Error(kInvalidJson, "operations are not accepted when a record is created");
        switch (info->column) {
            case PresentColumn::ObjectId:
            case PresentColumn::CreatedAt:
            case PresentColumn::UpdatedAt: return Error(kInvalidKeyName, key + " is set by the server");
            case PresentColumn::UserName:
                if (!value.is_string()) return Error(kIncorrectType, "UserName must be a string");
                // A record's sender is who sent it: its UserName is the session user's name.
                if (value.get_ref<const std::string&>() != user.username)
                    return Error(kOperationForbidden, "UserName must be your own user name");
                row.userName = user.username;
                hasUserName = true;
                break;
            case PresentColumn::PlayerName:
            case PresentColumn::Message: {
                if (auto e = CheckText(settings, key, value)) return *e;
                (info->column == PresentColumn::Message ? row.message : row.playerName) = OptionalText(value);
                break;
            }
            case PresentColumn::DecoId:
                // Null counts as not given and leaves the column empty.
                if (value.is_null()) break;
                if (!value.is_number()) return Error(kIncorrectType, "DecoId must be a number");
                row.decoId = Int32Of(value);
                if (!row.decoId) return Error(kIncorrectType, "DecoId must be a 32-bit whole number");
                break;
            case PresentColumn::ReadCount:
            case PresentColumn::PointCount:
                if (!value.is_number()) return Error(kIncorrectType, key + " must be a number");
                // Int32Of returns an optional, and an empty one also differs from 0, so 2.5 is
                // refused here together with 1; 0 and 0.0 pass. The value is not copied, and the
                // row keeps its initial counters.
                if (Int32Of(value) != 0) return Error(kOperationForbidden, key + " starts at 0");
                break;
        }
    }
    if (!hasUserName) return Error(kOperationForbidden, "UserName must be your own user name");
    for (int attempt = 0; attempt < 3; ++attempt) {
        // A fresh id for each attempt: a false result from the store means that the id was taken,
        // and repeating the same one could not succeed. A store failure is answered at once,
        // without another attempt.
        row.objectId = Secrets::NewObjectId();
        auto created = store.CreatePresent(row);
        if (!created.ok()) return StoreError(created.error());
        if (*created) {
            ApiResponse response = Ok(json{{"objectId", row.objectId}, {"createdAt", FormatDate(now)}}, 201);
            response.location = "/classes/Present/" + row.objectId;
            return response;
        }
    }
    return Internal("object id collisions");
}

ApiResponse Api::FindPresents(const ApiRequest& r) {
    PresentQuery q;
    q.limit = kDefaultLimit;
    if (auto where = Param(r, "where")) {
        auto parsed = ParseObject(*where, "where must be a JSON object");
        if (auto* e = std::get_if<ApiResponse>(&parsed)) return *e;
        const json& w = std::get<json>(parsed);
        for (auto& [key, condition] : w.items()) {
            const KeyInfo* info = FindKey(key);
            if (!info) {
                if (!key.empty() && key[0] == '$') return Error(kInvalidJson, "unsupported operator " + key);
                return Error(kInvalidKeyName, "unknown key " + key);
            }
            // An object is read as operators unless it is a date literal for a date key. So
            // {"Message":{"a":1}} fails with an unsupported operator "a", not with a type error.
            bool isOperators = condition.is_object() && !(info->type == KeyType::Date && IsDateValue(condition));
            if (!isOperators) {
                // The second field is the negation: false here for equality, true below for $ne.
                PresentFilter f{info->column, false, {}};
                if (auto e = FilterValueOf(*info, condition, f.value)) return *e;
                q.filters.push_back(std::move(f));
                continue;
            }
            // The loop below would run zero times for {}, dropping the condition and returning
            // rows the client meant to filter.
            if (condition.empty()) return Error(kInvalidJson, "empty condition for " + key);
            for (auto& [op, operand] : condition.items()) {
                if (op != "$ne") return Error(kInvalidJson, "unsupported operator " + op);
                PresentFilter f{info->column, true, {}};
                if (auto e = FilterValueOf(*info, operand, f.value)) return *e;
                q.filters.push_back(std::move(f));
            }
        }
    }
    if (auto order = Param(r, "order")) {
        size_t start = 0;
        // The <= lets an empty last part be seen: for "createdAt," start becomes 10, equal to the
        // size, substr gives "" and the request is refused. An empty order value fails in the same
        // way.
        while (start <= order->size()) {
            size_t comma = order->find(',', start);
            std::string part = order->substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            // A leading minus means descending: "-createdAt,UserName" gives createdAt descending,
            // then UserName ascending. A minus alone leaves an empty key and is refused.
            bool descending = !part.empty() && part[0] == '-';
            if (descending) part.erase(0, 1);
            if (part.empty()) return Error(kInvalidJson, "empty key in order");
            const KeyInfo* info = FindKey(part);
            if (!info) return Error(kInvalidKeyName, "unknown key " + part + " in order");
            q.order.push_back({info->column, descending});
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
    }
    if (auto limit = Param(r, "limit")) {
        auto v = NonNegative(*limit);
        if (!v) return Error(kInvalidJson, "limit must be a whole number >= 0");
        // The minimum is taken in 64 bits before narrowing to int, so a huge limit becomes 1000
        // instead of wrapping. 0 is allowed.
        q.limit = static_cast<int>(std::min<int64_t>(*v, kMaxLimit));
    }
    if (auto skip = Param(r, "skip")) {
        auto v = NonNegative(*skip);
        if (!v) return Error(kInvalidJson, "skip must be a whole number >= 0");
        q.skip = *v;
    }
    auto rows = store.QueryPresents(q);
    if (!rows.ok()) return StoreError(rows.error());
    // Created as an array so that a query without matches answers [] and not null.
    json results = json::array();
    for (const PresentRow& p : *rows) results.push_back(PresentJson(p));
    return Ok(json{{"results", std::move(results)}});
}

// Open to any signed-in user. Fetching does not change ReadCount; the reader counts the read with
// a separate PUT.
ApiResponse Api::GetPresent(const std::string& objectId) {
    auto row = store.GetPresent(objectId);
    if (!row.ok()) return StoreError(row.error());
    if (!*row) return Error(kObjectNotFound, "Object not found.");
    return Ok(PresentJson(**row));
}

// Goes through the whole body first and sorts the request into one of three kinds: a counted read,
// a change by the sender, or nothing to do. No store call is made before that, so a bad key late
// in the body cannot leave an earlier one applied.
ApiResponse Api::UpdatePresent(const ApiRequest& r, const std::string& objectId, const UserRow& user) {
    auto parsed = ParseObject(r.body);
    if (auto* e = std::get_if<ApiResponse>(&parsed)) return *e;
    json* body = &std::get<json>(parsed);
    PresentUpdate u;
    u.now = NowMilliseconds();
    bool ownerOnly = false;
    bool counted = false;
    for (auto& [key, value] : body->items()) {
        const KeyInfo* info = FindKey(key);
        if (!info) return Error(kInvalidKeyName, "unknown key " + key);
        bool isOp = value.is_object() && value.contains("__op");
        // Checks the form of an Increment once for all keys; the switch then decides which key may
        // take one. The cases below can therefore read amount without testing for it.
        if (isOp) {
            const json& op = value["__op"];
            if (!op.is_string() || op.get<std::string>() != "Increment")
                return Error(kInvalidJson, "unsupported operation " + (op.is_string() ? op.get<std::string>() : op.dump()));
            for (auto& [field, unused] : value.items())
                if (field != "__op" && field != "amount") return Error(kInvalidJson, "unknown field " + field + " in Increment");
            if (!value.contains("amount") || !value["amount"].is_number())
                return Error(kIncorrectType, "Increment needs a numeric amount");
        }
        switch (info->column) {
            case PresentColumn::ObjectId:
            case PresentColumn::CreatedAt:
            case PresentColumn::UpdatedAt: return Error(kInvalidKeyName, key + " is set by the server");
            case PresentColumn::UserName:
            case PresentColumn::DecoId: return Error(kOperationForbidden, key + " cannot be changed");
            case PresentColumn::ReadCount:
                // Readers count their reads: +1 per request, nothing else.
                if (!isOp) return Error(kOperationForbidden, "ReadCount can only be incremented by 1");
                // Goes through Int32Of, so 1.0 counts as 1, while 2, -1 and 1.5 are refused.
                if (Int32Of(value["amount"]) != 1) return Error(kOperationForbidden, "ReadCount can only be incremented by 1");
                counted = true;
                break;
            case PresentColumn::PointCount: {
                if (isOp) return Error(kOperationForbidden, "PointCount can only be set");
                if (!value.is_number()) return Error(kIncorrectType, "PointCount must be a number");
                auto v = Int32Of(value);
                if (!v) return Error(kIncorrectType, "PointCount must be a 32-bit whole number");
                // Only the type is checked here. The allowed range depends on the stored row, so
                // the store judges it and answers OutOfRange.
                u.pointCount = *v;
                ownerOnly = true;
                break;
            }
            case PresentColumn::PlayerName:
            case PresentColumn::Message: {
                if (isOp) return Error(kIncorrectType, key + " cannot be incremented");
                if (auto e = CheckText(settings, key, value)) return *e;
                (info->column == PresentColumn::Message ? u.message : u.playerName) = OptionalText(value);
                ownerOnly = true;
                break;
            }
        }
    }
    // Only other players count reads, and the owner alone makes the other changes: a request
    // with both is nobody's.
    if (counted && ownerOnly)
        return Error(kOperationForbidden, "ReadCount is counted by readers, the other keys are changed by the sender");
    // Leaves before requiredOwner is set, since a read is counted for someone other than the
    // sender.
    if (counted) return CountRead(objectId, user);
    if (!ownerOnly) {
        // Nothing to change: answer like an update, without writing.
        auto row = store.GetPresent(objectId);
        if (!row.ok()) return StoreError(row.error());
        if (!*row) return Error(kObjectNotFound, "Object not found.");
        return Ok(json{{"updatedAt", FormatDate((*row)->updatedAt)}});
    }
    // The store compares the owner as part of the update, so no separate read is needed here whose
    // answer could be outdated by the time of the write.
    u.requiredOwner = user.username;
    auto result = store.UpdatePresent(objectId, u);
    if (!result.ok()) return StoreError(result.error());
    switch (result->outcome) {
        case ChangeOutcome::NotFound: return Error(kObjectNotFound, "Object not found.");
        case ChangeOutcome::NotOwner: return Error(kOperationForbidden, "only the sender may change this record");
        case ChangeOutcome::OutOfRange:
            return Error(kValidationError, "PointCount must lie between the current PointCount and ReadCount");
        case ChangeOutcome::Done: break;
    }
    return Ok(json{{"updatedAt", FormatDate(result->row.updatedAt)}});
}

ApiResponse Api::CountRead(const std::string& objectId, const UserRow& reader) {
    auto interval = Milliseconds(settings.readIntervalSeconds);
    // Passes the reader's id and name along with the interval in milliseconds; whether the read
    // counts is told by the outcome.
    auto result =
        store.CountRead(ReadCount{objectId, reader.objectId, reader.username, NowMilliseconds(), interval.count()});
    if (!result.ok()) return StoreError(result.error());
    switch (result->outcome) {
        case ReadOutcome::NotFound: return Error(kObjectNotFound, "Object not found.");
        // The game never fetches its own presents: a count by the owner could only mint points.
        case ReadOutcome::OwnRecord: return Error(kOperationForbidden, "the sender's own reads are not counted");
        case ReadOutcome::TooSoon: {
            ApiResponse e = Error(kRequestLimitExceeded, "this read of the record was counted a moment ago");
            // Rounds up to whole seconds, as Retry-After takes no fractions: 1500 ms gives 2499 /
            // 1000 = 2. An interval of 0 would give 0, which is raised to 1. The client is told
            // the full interval, not the part that remains.
            int64_t seconds = std::max<int64_t>(1, (interval.count() + 999) / 1000);
            e.headers.emplace_back("Retry-After", std::to_string(seconds));
            return e;
        }
        case ReadOutcome::Counted: break;
    }
    return Ok(json{{"updatedAt", FormatDate(result->row.updatedAt)}, {"ReadCount", result->row.readCount}});
}

// The user name goes along with the id, so a single store call both checks the sender and deletes.
ApiResponse Api::DeletePresent(const std::string& objectId, const UserRow& user) {
    auto outcome = store.DeletePresent(objectId, user.username);
    if (!outcome.ok()) return StoreError(outcome.error());
    if (*outcome == ChangeOutcome::NotFound) return Error(kObjectNotFound, "Object not found.");
    if (*outcome == ChangeOutcome::NotOwner) return Error(kOperationForbidden, "only the sender may delete this record");
    return Ok(json::object());
}

}  // namespace VelbrookServer
