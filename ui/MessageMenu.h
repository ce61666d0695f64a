#pragma once
// The window that shows a received present: the sender's name, the decoration's icon and the
// message. Every opening counts as a read in the present's backend record (its "ReadCount" + 1,
// sent at once and not waited for; a failed count is only logged). The HUD holds it
// (UIManager::messageMenu); the labels over the presents open it.
//
// The back button closes the window through the scene's wiring of the button (see
// content/PresentContent.cpp), not through a handler of this component.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "online/PresentData.h"
#include "ui/TweenAnimation.h"

namespace Velbrook {

class MessageMenu : public Engine::Behaviour<MessageMenu> {
public:
    Engine::Handle<Engine::GameObject> windowObj;  // set in the scene, as are the rest
    Engine::Handle<TweenAnimation> openAnime;
    Engine::Handle<Engine::Button> backButton;
    Engine::Handle<Engine::Text> message;
    Engine::Handle<Engine::Text> nameText;
    Engine::Handle<Engine::Image> sampleImage;

    // windowObj is active in the hierarchy (so also while the closing animation runs).
    bool IsOpen() const { return windowObj && windowObj->activeInHierarchy(); }
    // Counts the read, shows the window if it is hidden and fills it with the present's texts
    // and icon. Null: nothing. The present's local ReadCount stays the fetched one.
    void Open(const PresentData* present);
    // Plays the animation backward and hides the window at its end; nothing when hidden.
    void Close();

protected:
    void OnCreate() override;

private:
    void FitMessage();
};

}  // namespace Velbrook
