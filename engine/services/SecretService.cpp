/*
 * Blocks the calling thread on libsecret's asynchronous calls, each with a deadline, so that a
 * silent service ends in an error and not a hang. Open checks for a bus, connects, opens a session
 * and keeps both in Impl; Find, Store and Remove then use that session. Each call goes through
 * Run, which drives Impl's private main context until the completion or a timer fires. Pending
 * carries the inputs and the outcome between caller and callbacks, and Failure turns a missing or
 * failed outcome into a message. All of this happens on the calling thread, so plain flags are
 * enough.
 */
#include "engine/services/SecretService.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>

#include <libsecret/secret.h>

namespace Engine {

namespace {

constexpr const char* kApplication = "velbrook";
constexpr const char* kWho = "the desktop's secret service";
// How long a cancelled call may take to end before it is left to end on its own.
constexpr guint kCancelGraceMs = 500;

// Built once, on first use, and kept for the process, because libsecret is handed its address. The
// zeroed struct ends the attribute list after the third entry. Items are matched by these names,
// so changing one would leave items stored earlier unfound.
const SecretSchema* Schema() {
    static const SecretSchema schema = [] {
        SecretSchema s{};
        s.name = "velbrook.ProfileSecret";
        s.flags = SECRET_SCHEMA_NONE;
        s.attributes[0] = {"application", SECRET_SCHEMA_ATTRIBUTE_STRING};
        s.attributes[1] = {"profile", SECRET_SCHEMA_ATTRIBUTE_STRING};
        s.attributes[2] = {"key", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return s;
    }();
    return &schema;
}

// One asynchronous call and what it reads. Shared by the caller and the call's completion, so
// that a call abandoned after its time-out still finds its inputs and its slot alive when it ends.
struct Pending {
    // Null until the call ends; Run's loop and the callers' checks both depend on that.
    GAsyncResult* result = nullptr;
    GHashTable* attributes = nullptr;
    SecretValue* value = nullptr;
    std::string label;
    // Set when the time limit passes. It does not by itself mean failure: a call that still
    // succeeds during the grace period has its result used.
    bool expired = false;
    bool abandoned = false;

    ~Pending() {
        if (result != nullptr) g_object_unref(result);
        if (attributes != nullptr) g_hash_table_unref(attributes);
        if (value != nullptr) secret_value_unref(value);
    }
};

// The result is only lent to the callback, so a reference is taken for the caller to finish the
// call with later. Deleting the holder drops the call's share of Pending; if Run has already given
// up, that is the last share and the inputs are freed here.
void OnReady(GObject*, GAsyncResult* result, gpointer data) {
    auto* holder = static_cast<std::shared_ptr<Pending>*>(data);
    (*holder)->result = G_ASYNC_RESULT(g_object_ref(result));
    delete holder;
}

gboolean OnExpired(gpointer data) {
    static_cast<Pending*>(data)->expired = true;
    return G_SOURCE_REMOVE;
}

gboolean OnAbandoned(gpointer data) {
    static_cast<Pending*>(data)->abandoned = true;
    return G_SOURCE_REMOVE;
}

// The caller owns the returned reference besides the one the context holds, and must pass the
// source to DropTimer. `pending` is a bare pointer, so the timer has to be dropped while Pending
// is still alive.
GSource* AttachTimer(GMainContext* context, guint ms, GSourceFunc fn, Pending* pending) {
    GSource* timer = g_timeout_source_new(ms);
    g_source_set_callback(timer, fn, pending, nullptr);
    g_source_attach(timer, context);
    return timer;
}

// Takes null, since the grace timer exists only after an expiry. Destroying a source that has
// already fired does nothing, so only the reference remains to be released.
void DropTimer(GSource* timer) {
    if (timer == nullptr) return;
    g_source_destroy(timer);
    g_source_unref(timer);
}

// Starts the call with start(cancellable, callback, data) on `context`, runs the context until the
// call ends, and cancels it when `limit` is up. The result is null when the call had not ended a
// grace period after its cancellation.
template <class Start>
std::shared_ptr<Pending> Run(GMainContext* context, std::chrono::milliseconds limit, std::shared_ptr<Pending> pending,
                             Start&& start) {
    // GLib delivers an asynchronous completion to the context that is the thread's default when
    // the call starts. Without this push the completion would go to another context, and the loop
    // below would never see it.
    g_main_context_push_thread_default(context);
    GCancellable* cancellable = g_cancellable_new();
    start(cancellable, OnReady, new std::shared_ptr<Pending>(pending));
    // A limit of zero or less becomes 1 ms. Cast directly, -5 would turn into 4294967291 ms, about
    // 49 days.
    GSource* timer = AttachTimer(context, static_cast<guint>(std::max<long long>(limit.count(), 1)), OnExpired, pending.get());
    GSource* grace = nullptr;
    while (pending->result == nullptr && !pending->abandoned) {
        // Blocks until some source is ready; the timers sit on the same context, so it wakes even
        // if the service stays silent. With a 5000 ms limit, the call is cancelled at about 5000
        // ms and given up at about 5500 ms.
        g_main_context_iteration(context, TRUE);
        // The null check on `grace` makes the cancellation and the second timer happen once,
        // however many more iterations follow.
        if (pending->expired && grace == nullptr) {
            g_cancellable_cancel(cancellable);
            grace = AttachTimer(context, kCancelGraceMs, OnAbandoned, pending.get());
        }
    }
    DropTimer(timer);
    DropTimer(grace);
    g_object_unref(cancellable);
    g_main_context_pop_thread_default(context);
    return pending;
}

// Takes ownership of `error`, which may be null. An expired call is reported as a time-out even
// when it ended with an error, since that error is normally just the cancellation.
Error Failure(const Pending& pending, GError* error, std::chrono::milliseconds limit) {
    std::string message = pending.expired || pending.result == nullptr
                              ? std::string(kWho) + " did not answer within " + std::to_string(limit.count()) + " ms"
                              : std::string(kWho) + ": " + (error != nullptr ? error->message : "the call failed");
    if (error != nullptr) g_error_free(error);
    return Fail(message);
}

// GLib's own order: the variable, then the user's bus socket. Past those GLib would try to
// start a bus through X11, which is no service to find and may take long.
bool HasSessionBus() {
    // A non-empty address is taken as it is; whether anything answers there is found out by the
    // timed connection in Open. Otherwise a runtime folder of /run/user/1000 leads to a check of
    // /run/user/1000/bus.
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address != nullptr && *address != '\0') return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || *runtime == '\0') return false;
    struct stat st {};
    const std::string socket = std::string(runtime) + "/bus";
    return ::stat(socket.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == ::geteuid();
}

}  // namespace

struct SecretServiceKeyring::Impl {
    GMainContext* context = g_main_context_new();
    GDBusConnection* bus = nullptr;
    SecretService* service = nullptr;
    std::string profile;
    SecretServiceTimeouts timeouts;

    // The references go first, because releasing them is what queues the idle work that the loop
    // then runs. The loop does not block: it stops as soon as nothing is ready.
    ~Impl() {
        if (service != nullptr) g_object_unref(service);
        if (bus != nullptr) g_object_unref(bus);
        // GDBus frees a signal subscription's data in an idle call on the context the subscription
        // was made in, so the proxies' subscriptions would leak with a context dropped unrun.
        while (g_main_context_iteration(context, FALSE)) {
        }
        g_main_context_unref(context);
    }

    // Prepares the attributes that pick out one item. The list must end with a null pointer and
    // use the names and types in Schema(). Pending owns the table, so it outlasts an abandoned
    // call.
    std::shared_ptr<Pending> Call(const std::string& key) {
        auto pending = std::make_shared<Pending>();
        pending->attributes = secret_attributes_build(Schema(), "application", kApplication, "profile", profile.c_str(),
                                                      "key", key.c_str(), nullptr);
        return pending;
    }
};

SecretServiceKeyring::SecretServiceKeyring(std::unique_ptr<Impl> impl) : impl(std::move(impl)) {}
// Defined here, where Impl is complete, as its unique_ptr needs for deletion.
SecretServiceKeyring::~SecretServiceKeyring() = default;

Result<std::unique_ptr<SecretServiceKeyring>> SecretServiceKeyring::Open(const std::string& profileFolder,
                                                                         SecretServiceTimeouts timeouts) {
    if (!HasSessionBus()) return Fail("no session bus (DBUS_SESSION_BUS_ADDRESS is not set)");
    // The service's attributes are UTF-8 strings.
    if (!g_utf8_validate(profileFolder.c_str(), static_cast<gssize>(profileFolder.size()), nullptr)) {
        return Fail("the profile folder's path is not UTF-8, which the secret service's attributes need");
    }
    auto impl = std::make_unique<Impl>();
    impl->profile = profileFolder;
    impl->timeouts = timeouts;

    auto connected = Run(impl->context, timeouts.connect, std::make_shared<Pending>(),
                         [](GCancellable* c, GAsyncReadyCallback cb, gpointer data) {
                             g_bus_get(G_BUS_TYPE_SESSION, c, cb, data);
                         });
    GError* error = nullptr;
    // `error` is still null when the second step reuses it, because a failure here returns first.
    if (connected->result != nullptr) impl->bus = g_bus_get_finish(connected->result, &error);
    if (impl->bus == nullptr) return Failure(*connected, error, timeouts.connect);
    // Must precede the session's opening, so that the setting already holds while the service is
    // being contacted.
    g_dbus_connection_set_exit_on_close(impl->bus, FALSE);

    auto opened = Run(impl->context, timeouts.connect, std::make_shared<Pending>(),
                      [](GCancellable* c, GAsyncReadyCallback cb, gpointer data) {
                          secret_service_open(SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_OPEN_SESSION, c, cb, data);
                      });
    if (opened->result != nullptr) impl->service = secret_service_open_finish(opened->result, &error);
    if (impl->service == nullptr) return Failure(*opened, error, timeouts.connect);
    // The constructor is private, so std::make_unique cannot be used.
    return std::unique_ptr<SecretServiceKeyring>(new SecretServiceKeyring(std::move(impl)));
}

// Three outcomes are kept apart: a value, an empty optional when the service answered that it has
// no item, and an error when it did not answer or failed.
Result<std::optional<std::string>> SecretServiceKeyring::Find(const std::string& key) {
    auto pending = impl->Call(key);
    SecretService* service = impl->service;
    GHashTable* attributes = pending->attributes;
    Run(impl->context, impl->timeouts.call, pending, [&](GCancellable* c, GAsyncReadyCallback cb, gpointer data) {
        secret_service_lookup(service, Schema(), attributes, c, cb, data);
    });
    GError* error = nullptr;
    SecretValue* value = pending->result != nullptr ? secret_service_lookup_finish(service, pending->result, &error) : nullptr;
    if (pending->result == nullptr || error != nullptr) return Failure(*pending, error, impl->timeouts.call);
    if (value == nullptr) return std::optional<std::string>();
    gsize size = 0;
    const gchar* bytes = secret_value_get(value, &size);
    // Copied with its explicit size, so zero bytes inside the value survive, and before the
    // reference that keeps `bytes` valid is released.
    std::string text(bytes, size);
    secret_value_unref(value);
    return std::optional<std::string>(std::move(text));
}

Result<void> SecretServiceKeyring::Store(const std::string& key, const std::string& value, const std::string& label) {
    auto pending = impl->Call(key);
    // The value and the label are placed in Pending rather than passed from the parameters,
    // because a call abandoned by Run may still be going after Store has returned.
    pending->value = secret_value_new(value.data(), static_cast<gssize>(value.size()), "text/plain");
    pending->label = label;
    SecretService* service = impl->service;
    Run(impl->context, impl->timeouts.call, pending, [&](GCancellable* c, GAsyncReadyCallback cb, gpointer data) {
        secret_service_store(service, Schema(), pending->attributes, SECRET_COLLECTION_DEFAULT, pending->label.c_str(),
                             pending->value, c, cb, data);
    });
    GError* error = nullptr;
    bool stored = pending->result != nullptr && secret_service_store_finish(service, pending->result, &error);
    if (!stored) return Failure(*pending, error, impl->timeouts.call);
    return {};
}

// The return value of the finish call is ignored on purpose; only a missing result or a set error
// counts as failure, so removing twice succeeds.
Result<void> SecretServiceKeyring::Remove(const std::string& key) {
    auto pending = impl->Call(key);
    SecretService* service = impl->service;
    Run(impl->context, impl->timeouts.call, pending, [&](GCancellable* c, GAsyncReadyCallback cb, gpointer data) {
        secret_service_clear(service, Schema(), pending->attributes, c, cb, data);
    });
    GError* error = nullptr;
    // FALSE without an error: there was no item.
    if (pending->result != nullptr) secret_service_clear_finish(service, pending->result, &error);
    if (pending->result == nullptr || error != nullptr) return Failure(*pending, error, impl->timeouts.call);
    return {};
}

}  // namespace Engine
