#include "online/AppManager.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/services/Random.h"
#include "engine/services/backend/BackendSystem.h"

namespace Velbrook {

void AppManager::OnCreate() {
    Engine::Time::targetFrameRate = 60;
    Engine::Runtime& rt = Engine::Runtime::Current();
    rt.DontDestroyOnLoad(gameObject());
    auto id = rt.preferences().ReadString(ACCOUNT_ID_KEY);
    if (!id) {
        // A store that cannot be read refuses every write too: a new account could not be kept.
        Engine::Log::Error("the account cannot be read: " + id.error());
        return;
    }
    accountId = id->value_or("");
    if (accountId.empty()) return;
    Engine::SecretStore* store = Secrets();
    if (!store) return;
    auto pass = store->Load(ACCOUNT_PASS_KEY);
    if (!pass) {
        Engine::Log::Error("the account's password cannot be read: " + pass.error());
        return;
    }
    if (!*pass) {
        Engine::Log::Warning("the account has no stored password");
        return;
    }
    accountPass = (*pass)->value;
    // An earlier version's copy in the clear, or one kept elsewhere than this run keeps secrets:
    // stored again where it belongs, which removes the old copy.
    if ((*pass)->needsSave())
        if (auto moved = store->Save(ACCOUNT_PASS_KEY, accountPass, "account password"); !moved)
            Engine::Log::Warning("the account's password stays where it was: " + moved.error());
}

void AppManager::OnStart() {
    if (!accountId.empty()) {
        Login();
        return;
    }
    SignUp();
}

void AppManager::SignUp() {
    // From the operating system's generator, never the runtime's (seeded in headless runs, so
    // every profile would make up the same account, and its password could be foretold).
    Engine::SystemUuids uuids;
    accountId = uuids.NewUuid();
    accountPass = uuids.NewUuid();
    Engine::Handle<AppManager> self = this;
    Engine::Backend().SignUp(accountId, accountPass, [self](const Engine::Result<void>& done) {
        if (!done) {
            Engine::Log::Info("ユーザーの新規登録に失敗: " + done.error());
            return;
        }
        Engine::Log::Info("ユーザーの新規登録に成功");
        if (!self) return;
        // The password first: a name stored without its password would be an account that no
        // later start can log in to, where a failed store leaves the next start to sign up anew.
        Engine::SecretStore* store = self->Secrets();
        auto kept = store ? store->Save(ACCOUNT_PASS_KEY, self->accountPass, "account password")
                          : Engine::Result<void>(Engine::Fail("no secret store"));
        if (!kept) {
            Engine::Log::Error("the new account is not kept: its password could not be stored: " + kept.error());
        } else if (Engine::Runtime::Current().preferences().SetString(ACCOUNT_ID_KEY, self->accountId) !=
                   Engine::WriteStatus::Ok) {
            Engine::Log::Error("the new account is not kept: " + Engine::Runtime::Current().preferences().refusal());
        }
        self->Login();
    });
}

void AppManager::Login() {
    Engine::Backend().LogIn(accountId, accountPass, [](const Engine::Result<void>& done) {
        if (done) Engine::Log::Info("ログインに成功！");
        else Engine::Log::Info("ログインに失敗: " + done.error());
    });
}

Engine::SecretStore* AppManager::Secrets() {
    if (secretsTried) return secrets.get();
    secretsTried = true;
    Engine::Runtime& rt = Engine::Runtime::Current();
    auto backend = Engine::SecretBackendFromEnvironment();
    if (!backend) {
        Engine::Log::Error(backend.error());
        return nullptr;
    }
    auto opened = Engine::OpenSecretStore(rt.preferences(), rt.dataDir(), *backend);
    if (!opened) {
        Engine::Log::Error("no secret store for the account's password: " + opened.error());
        return nullptr;
    }
    secrets = std::move(opened.value());
    Engine::Log::Info("the account's password is kept " + secrets->where());
    return secrets.get();
}

}  // namespace Velbrook
