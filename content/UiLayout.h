#pragma once
// The HUD's and the windows' object trees as data: one JSON file per window under content/UI/,
// read by one builder, so that a window reads the way its components find their parts (by
// object names and child paths such as "button/point").
//
// A node:
//   {"name": "countText",                 required; the object's name
//    "active": false,                     default true
//    "rect": "stretch" | {"anchorMin": [x, y], "anchorMax": [x, y], "pivot": [x, y],
//                         "pos": [x, y], "size": [w, h]},      canvas units (900 x 1600 design)
//    "canvas": {"sortingOrder": 10, "design": [900, 1600]},   design: scaled by a CanvasScaler
//    "canvasGroup": {"alpha": 1, "interactable": true, "blocksRaycasts": true},
//    "image": {"color": "#rrggbb" | "#rrggbbaa", "sprite": "Folder/Name", "raycastTarget": true,
//              "preserveAspect": false, "type": "simple" | "sliced", "pixelsPerUnit": 1},
//                                         a sprite with a nine-slice border (the skin's frames,
//                                         UI/Skin/...) is sliced unless "type" says "simple";
//                                         with "optional": true a missing sprite hides the node
//                                         instead of refusing the layout
//    "text": {"text": "…", "size": 40, "color": "#…", "align": "MiddleCenter", "wrap": true,
//             "lineSpacing": 1, "style": "Normal" | "Bold"},
//    "button": {"interactable": true, "normal": "#…", "pressed": "#…", "disabled": "#…",
//               "pressedScale": 0.92},  tints the node's own image or text; squeezes the node
//    "press": {"scale": 0.92, "tint": "#e6e6e6"},  the press feel of a touch target that is no
//                                         button (engine/ui/PressFeedback)
//    "inputField": {"textComponent": "text", "placeholder": "placeholder", "characterLimit": 12},
//                                         child paths of the node
//    "vertical": {"spacing": 8, "padding": [l, r, t, b], "childAlignment": "UpperCenter",
//                 "controlWidth": true, "controlHeight": false},
//    "grid": {"cellSize": [w, h], "spacing": [x, y], "columns": 4, "padding": [...]},
//    "fitter": {"vertical": "PreferredSize"},
//    "scroll": {"content": "viewport/content", "viewport": "viewport", "vertical": true,
//               "movement": "Elastic" | "Clamped" | "Unrestricted", "inertia": true},
//    "mask": true,                        clips the node's descendants to its rectangle
//    "tweens": [{"kind": "CanvasGroup", "target": "window", "start": 0, "time": 0.25,
//                "from": 0, "to": 1}, …]  a TweenAnimation on the node and its tweens (kinds
//                                         CanvasGroup, Color, Position, Scale; targets are child
//                                         paths, "." the node; optional "curve" keys)
//    "template": "UI/BagRow",             the node becomes a template (Resources::LoadTemplate)
//                                         under that path instead of an object of the scene
//    "children": [ … ]}
// Every key not listed is an error, so a misspelt key never passes silently; errors name the
// node's path from the file's root.
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/Check.h"
#include "engine/core/GameObject.h"
#include "engine/core/Result.h"
#include "engine/core/Runtime.h"

namespace Velbrook::Content {

// Builds the tree of the layout text under `parent` (null: at the scene's root) and returns its
// root object.
Engine::Result<Engine::GameObject*> BuildUiFromText(Engine::Runtime& rt, std::string_view json,
                                                    Engine::Transform* parent);

// The same for the layout file at a resource path ("UI/HUD" is content/UI/HUD.json).
Engine::Result<Engine::GameObject*> BuildUi(Engine::Runtime& rt, const std::string& path, Engine::Transform* parent);

// The part of a built layout at a child path of `root` (its component T, or the object itself);
// a layout without it stops the program.
template <class T>
T* Part(Engine::GameObject& root, const std::string& path) {
    Engine::Transform* t = root.transform().Find(path);
    VELBROOK_CHECK(t, root.name + ": no part \"" + path + "\"");
    if constexpr (std::is_same_v<T, Engine::GameObject>) {
        return t->gameObject();
    } else {
        T* part = t->gameObject()->GetComponent<T>();
        VELBROOK_CHECK(part, root.name + ": the part \"" + path + "\" lacks its component");
        return part;
    }
}

}  // namespace Velbrook::Content
