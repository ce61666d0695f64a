#pragma once
// A list of callbacks a widget raises: a button's click, an input field's end of editing.
// NOTE: a listener may change the list while it is raised (a dialog's button clears its own
// listeners and adds new ones as it is clicked); the raise walks a copy taken before the first
// call, so the change applies from the next raise on.
#include <functional>
#include <vector>

namespace Engine {

template <class... Args>
class UIEvent {
public:
    using Listener = std::function<void(Args...)>;
    void AddListener(Listener listener) {
        if (listener) listeners.push_back(std::move(listener));
    }
    void RemoveAllListeners() { listeners.clear(); }
    int listenerCount() const { return static_cast<int>(listeners.size()); }
    void Invoke(Args... args) const {
        const std::vector<Listener> now = listeners;
        for (const Listener& l : now) l(args...);
    }

private:
    std::vector<Listener> listeners;
};

}  // namespace Engine
