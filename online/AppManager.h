#pragma once
// The installation's anonymous backend account: on the first start a made-up user name and
// password (two random UUIDs) signed up with and remembered, the name in the preferences store
// and the password in the secret store (never in the clear); a log-in at every start and at every
// return from the background. The player never sees it; its user name is the sender of the
// presents the player sends. Made with the first scene and kept across scene changes.
//
// Every outcome is a log line; nothing retries and nothing is shown. The online features look
// for themselves whether a user is logged in (Engine::Backend().CurrentUserName()).
#include <memory>
#include <string>

#include "app/Singleton.h"
#include "engine/services/SecretStore.h"

namespace Velbrook {

class AppManager : public Singleton<AppManager> {
public:
    static inline const char* const ACCOUNT_ID_KEY = "ACCOUNT_ID_KEY";
    static inline const char* const ACCOUNT_PASS_KEY = "ACCOUNT_PASS_KEY";

    std::string accountId;
    std::string accountPass;

    void Login();

protected:
    void OnCreate() override;
    void OnStart() override;

private:
    void SignUp();
    // Opened when first needed: a desktop's secret service may take a moment to answer.
    Engine::SecretStore* Secrets();
    std::shared_ptr<Engine::SecretStore> secrets;  // shared: components are copyable
    bool secretsTried = false;
};

}  // namespace Velbrook
