/*
 * Turns a JSON layout into a tree of UI objects. BuildUi loads the text and BuildUiFromText parses
 * it and starts a Builder, whose Node method makes one object, adds the components its keys ask
 * for and calls itself for the children. The small readers at the top check the type of each value
 * before it is used. A mistake in the layout is thrown as a LayoutError from any depth, and
 * BuildUiFromText catches it, destroys what was begun in the scene and returns the message as a
 * failed result.
 */
#include "content/UiLayout.h"

#include <nlohmann/json.hpp>

#include <array>
#include <set>

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/PressFeedback.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "ui/TweenAnimation.h"
#include "ui/TweenCanvasGroup.h"
#include "ui/TweenColor.h"
#include "ui/TweenPosition.h"
#include "ui/TweenScale.h"

namespace Velbrook::Content {

namespace {

using Json = nlohmann::json;

// Thrown inside the builder only, caught at its one boundary and turned into a Result.
struct LayoutError {
    // The place in the layout, then what is wrong there, as in "windowObj/card.rect.size: expected
    // [x, y]".
    std::string message;
};

// Being marked as never returning, it can end a function that must return a value, as Alignment
// does, and code after a call may rely on the tested condition.
[[noreturn]] void Refuse(const std::string& where, const std::string& what) { throw LayoutError{where + ": " + what}; }

// Refusing unknown keys makes a misspelt one an error instead of a setting that silently does
// nothing. The test for an object comes first, so after this call the caller may look keys up by
// name. A key added to one of the readers below must be added to its list here too.
void OnlyKeys(const Json& node, const std::string& where, std::initializer_list<const char*> allowed) {
    if (!node.is_object()) Refuse(where, "expected an object");
    const std::set<std::string> known(allowed.begin(), allowed.end());
    for (const auto& [key, value] : node.items())
        if (!known.contains(key)) Refuse(where, "unknown key \"" + key + "\"");
}

// The type is tested before the conversion because the JSON library throws its own exception on a
// mismatch, and the builder's boundary catches only LayoutError. The other readers keep to the
// same order. Whole numbers and fractions are both accepted.
float Number(const Json& v, const std::string& where) {
    if (!v.is_number()) Refuse(where, "expected a number");
    return v.get<float>();
}

// Exactly two numbers are required, so a forgotten or surplus value is refused rather than filled
// in or dropped. A wrong element is reported under the path of the whole pair.
Engine::Vector2 Pair(const Json& v, const std::string& where) {
    if (!v.is_array() || v.size() != 2) Refuse(where, "expected [x, y]");
    return {Number(v[0], where), Number(v[1], where)};
}

// [left, right, top, bottom]
Engine::RectOffset Padding(const Json& v, const std::string& where) {
    if (!v.is_array() || v.size() != 4) Refuse(where, "expected [left, right, top, bottom]");
    return {Number(v[0], where), Number(v[1], where), Number(v[2], where), Number(v[3], where)};
}

// Only the JSON words true and false pass; 0, 1 or "true" in quotes are refused.
bool Flag(const Json& v, const std::string& where) {
    if (!v.is_boolean()) Refuse(where, "expected true or false");
    return v.get<bool>();
}

std::string Words(const Json& v, const std::string& where) {
    if (!v.is_string()) Refuse(where, "expected a string");
    return v.get<std::string>();
}

// "#rrggbb" or "#rrggbbaa".
Engine::Color Colour(const Json& v, const std::string& where) {
    const std::string s = Words(v, where);
    // Reads two hex digits starting at `at`, in either case, and scales 0 to 255 down to 0 to 1:
    // "80" is 8 * 16 + 0 = 128, which gives about 0.502. It does not check the length of the
    // string itself.
    auto hex = [&](size_t at) {
        int value = 0;
        for (size_t i = at; i < at + 2; ++i) {
            const char c = s[i];
            const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (digit < 0) Refuse(where, "bad colour \"" + s + "\"");
            value = value * 16 + digit;
        }
        return static_cast<float>(value) / 255.0f;
    };
    // The length must be settled before the calls to hex below, which index into the string. Seven
    // characters mean an opaque colour: "#ff0000" gives (1, 0, 0, 1), while "#ff000080" has an
    // alpha of about 0.502.
    if (s.size() != 7 && s.size() != 9) Refuse(where, "bad colour \"" + s + "\" (expected #rrggbb or #rrggbbaa)");
    if (s[0] != '#') Refuse(where, "bad colour \"" + s + "\"");
    return {hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f};
}

Engine::Text::Anchor Alignment(const Json& v, const std::string& where) {
    using A = Engine::Text::Anchor;
    // The layout must spell these names exactly, capitals included. Text alignment and the child
    // alignment of the layout groups share this table.
    static const std::array<std::pair<const char*, A>, 9> names = {{
        {"UpperLeft", A::UpperLeft}, {"UpperCenter", A::UpperCenter}, {"UpperRight", A::UpperRight},
        {"MiddleLeft", A::MiddleLeft}, {"MiddleCenter", A::MiddleCenter}, {"MiddleRight", A::MiddleRight},
        {"LowerLeft", A::LowerLeft}, {"LowerCenter", A::LowerCenter}, {"LowerRight", A::LowerRight},
    }};
    const std::string s = Words(v, where);
    for (const auto& [name, anchor] : names)
        if (s == name) return anchor;
    Refuse(where, "unknown alignment \"" + s + "\"");
}

// Keys that are left out keep the value the RectTransform already has, so a layout needs to state
// only what differs. The short form "stretch" cannot be combined with the other keys.
void ApplyRect(Engine::RectTransform& rect, const Json& v, const std::string& where) {
    if (v.is_string()) {
        if (v.get<std::string>() != "stretch") Refuse(where, "a rect is \"stretch\" or an object");
        rect.Stretch();
        return;
    }
    // A value that is neither a string nor an object, such as a list, is refused here by the
    // object test.
    OnlyKeys(v, where, {"anchorMin", "anchorMax", "pivot", "pos", "size"});
    if (v.contains("anchorMin")) rect.anchorMin = Pair(v["anchorMin"], where + ".anchorMin");
    if (v.contains("anchorMax")) rect.anchorMax = Pair(v["anchorMax"], where + ".anchorMax");
    if (v.contains("pivot")) rect.pivot = Pair(v["pivot"], where + ".pivot");
    if (v.contains("pos")) rect.anchoredPosition = Pair(v["pos"], where + ".pos");
    if (v.contains("size")) rect.sizeDelta = Pair(v["size"], where + ".size");
}

// Holds what one build shares across its recursion: the runtime and the first scene object made,
// which the caller needs for cleaning up. Use a new Builder for each layout, because `root` is set
// once and not reset.
class Builder {
public:
    explicit Builder(Engine::Runtime& rt) : rt(rt) {}

    // Makes one node and, through recursion, the nodes below it. `parentPath` is used only for
    // messages and is empty for the top node; a node "card" under "windowObj" reports its mistakes
    // as "windowObj/card". The order of the steps matters: the drawing component comes before the
    // button that looks for it, and the children come before the parts that refer to them.
    Engine::GameObject* Node(const Json& node, Engine::Transform* parent, const std::string& parentPath) {
        if (!node.is_object() || !node.contains("name")) Refuse(parentPath.empty() ? "root" : parentPath, "a node needs a \"name\"");
        const std::string name = Words(node["name"], parentPath + "name");
        const std::string where = parentPath.empty() ? name : parentPath + "/" + name;
        OnlyKeys(node, where, {"name", "active", "rect", "canvas", "canvasGroup", "image", "text", "button", "inputField",
                               "vertical", "grid", "fitter", "scroll", "mask", "press", "tweens", "template", "children"});

        Engine::GameObject* obj = nullptr;
        if (node.contains("template")) {
            // A template is made through the resources under its own path. It takes no parent and
            // does not become `root`, so it is not what gets destroyed when the layout is refused.
            obj = rt.resources().CreateTemplate(Words(node["template"], where + ".template"), name);
        } else {
            obj = rt.CreateObject(name, parent);
            // A parent is made before its children, so for a layout whose top node is no template
            // this is the top object, and later nodes leave it alone.
            if (!root) root = obj;
        }
        if (node.contains("canvas")) {
            const Json& c = node["canvas"];
            OnlyKeys(c, where + ".canvas", {"sortingOrder", "design"});
            auto* canvas = obj->AddComponent<Engine::Canvas>();
            if (c.contains("sortingOrder")) canvas->sortingOrder = static_cast<int>(Number(c["sortingOrder"], where + ".canvas.sortingOrder"));
            // The designed size the canvas is scaled from, e.g. [900, 1600].
            if (c.contains("design"))
                obj->AddComponent<Engine::CanvasScaler>()->referenceResolution = Pair(c["design"], where + ".canvas.design");
        }
        // A node without "rect" gets a RectTransform as well, with the component's own defaults,
        // since the children are placed relative to it.
        auto* rect = obj->AddComponent<Engine::RectTransform>();
        if (node.contains("rect")) ApplyRect(*rect, node["rect"], where + ".rect");
        if (node.contains("canvasGroup")) {
            const Json& g = node["canvasGroup"];
            const std::string at = where + ".canvasGroup";
            OnlyKeys(g, at, {"alpha", "interactable", "blocksRaycasts"});
            auto* group = obj->AddComponent<Engine::CanvasGroup>();
            if (g.contains("alpha")) group->alpha = Number(g["alpha"], at + ".alpha");
            if (g.contains("interactable")) group->interactable = Flag(g["interactable"], at + ".interactable");
            if (g.contains("blocksRaycasts")) group->blocksRaycasts = Flag(g["blocksRaycasts"], at + ".blocksRaycasts");
        }
        // Buttons and input fields look up a single Graphic on their node, so two drawing
        // components would leave it open which of them is meant.
        if (node.contains("image") && node.contains("text")) Refuse(where, "an object draws an image or a text, not both");
        if (node.contains("image")) Image(*obj, node["image"], where + ".image");
        if (node.contains("text")) Label(*obj, node["text"], where + ".text");
        // This must follow the image and text steps, because ButtonOf searches the node for the
        // graphic they add.
        if (node.contains("button")) ButtonOf(*obj, node["button"], where + ".button");
        if (node.contains("press")) Press(*obj, node["press"], where + ".press");
        // "mask": false is accepted and has the same effect as leaving the key out.
        if (node.contains("mask") && Flag(node["mask"], where + ".mask")) obj->AddComponent<Engine::RectMask2D>();
        if (node.contains("vertical")) Vertical(*obj, node["vertical"], where + ".vertical");
        if (node.contains("grid")) Grid(*obj, node["grid"], where + ".grid");
        if (node.contains("fitter")) {
            const Json& f = node["fitter"];
            OnlyKeys(f, where + ".fitter", {"vertical"});
            auto* fitter = obj->AddComponent<Engine::ContentSizeFitter>();
            if (f.contains("vertical"))
                fitter->verticalFit = Words(f["vertical"], where + ".fitter.vertical") == "PreferredSize"
                                          ? Engine::ContentSizeFitter::FitMode::PreferredSize
                                          : Engine::ContentSizeFitter::FitMode::Unconstrained;
        }
        if (node.contains("children")) {
            const Json& children = node["children"];
            if (!children.is_array()) Refuse(where + ".children", "expected a list");
            // Children are made in list order, each complete with its own descendants before the
            // next one starts. This node's path is handed down for their messages.
            for (const Json& child : children) Node(child, &obj->transform(), where);
        }
        // These refer to the node's own children, so they come after them.
        if (node.contains("inputField")) Field(*obj, node["inputField"], where + ".inputField");
        if (node.contains("scroll")) Scroll(*obj, node["scroll"], where + ".scroll");
        if (node.contains("tweens")) Tweens(*obj, node["tweens"], where + ".tweens");
        // Only false has an effect. An object that Image switched off because its optional picture
        // is missing therefore stays off even with "active": true.
        if (node.contains("active") && !Flag(node["active"], where + ".active")) obj->SetActive(false);
        return obj;
    }

    // The first scene object made, so that a refused layout leaves nothing behind in the scene.
    Engine::GameObject* root = nullptr;

private:
    Engine::Runtime& rt;

    // Adds the picture component and sets the given keys. The sprite is handled before "type"
    // because a sprite with a border chooses slicing by itself, and an explicit type must be able
    // to override that.
    void Image(Engine::GameObject& obj, const Json& v, const std::string& where) {
        OnlyKeys(v, where, {"color", "sprite", "optional", "raycastTarget", "preserveAspect", "type", "pixelsPerUnit"});
        auto* image = obj.AddComponent<Engine::Image>();
        if (v.contains("preserveAspect")) image->preserveAspect = Flag(v["preserveAspect"], where + ".preserveAspect");
        if (v.contains("color")) image->color = Colour(v["color"], where + ".color");
        if (v.contains("raycastTarget")) image->raycastTarget = Flag(v["raycastTarget"], where + ".raycastTarget");
        if (v.contains("sprite")) {
            const std::string path = Words(v["sprite"], where + ".sprite");
            const Engine::Sprite* sprite = rt.resources().LoadSprite(path);
            // "optional" matters only when the sprite cannot be loaded: without it the whole
            // layout is refused, with it the object is hidden. It is read only when there is a
            // "sprite" key.
            const bool optional = v.contains("optional") && Flag(v["optional"], where + ".optional");
            if (!sprite && !optional) Refuse(where + ".sprite", "no sprite \"" + path + "\"");
            if (sprite) {
                image->sprite = *sprite;
                // A sprite made to be sliced is sliced unless the layout asks for it whole.
                if (sprite->border.any()) image->type = Engine::Image::Type::Sliced;
            } else {
                obj.SetActive(false);  // an optional picture that is not there is not shown
            }
        }
        // With a bordered sprite, "simple" undoes the slicing chosen above; without this key that
        // choice stands.
        if (v.contains("type")) {
            const std::string type = Words(v["type"], where + ".type");
            if (type == "simple") image->type = Engine::Image::Type::Simple;
            else if (type == "sliced") image->type = Engine::Image::Type::Sliced;
            else Refuse(where + ".type", "unknown image type \"" + type + "\" (simple or sliced)");
        }
        if (v.contains("pixelsPerUnit")) {
            image->pixelsPerUnit = Number(v["pixelsPerUnit"], where + ".pixelsPerUnit");
            // Zero is refused along with negative values, so a later reader of this field gets a
            // positive number from any layout that builds.
            if (image->pixelsPerUnit <= 0) Refuse(where + ".pixelsPerUnit", "must be above 0");
        }
    }

    // Adds the text component and overrides only what the layout states. Wrapping is touched only
    // by "wrap": false, which lets lines overflow sideways; true leaves the component's default.
    void Label(Engine::GameObject& obj, const Json& v, const std::string& where) {
        OnlyKeys(v, where, {"text", "size", "color", "align", "raycastTarget", "wrap", "lineSpacing", "style"});
        auto* text = obj.AddComponent<Engine::Text>();
        if (v.contains("wrap") && !Flag(v["wrap"], where + ".wrap")) text->horizontalOverflow = Engine::Text::HorizontalWrapMode::Overflow;
        if (v.contains("lineSpacing")) text->lineSpacing = Number(v["lineSpacing"], where + ".lineSpacing");
        if (v.contains("text")) text->text = Words(v["text"], where + ".text");
        // Font sizes are whole numbers, so a fraction is cut off: 27.5 becomes 27.
        if (v.contains("size")) text->fontSize = static_cast<int>(Number(v["size"], where + ".size"));
        if (v.contains("color")) text->color = Colour(v["color"], where + ".color");
        if (v.contains("align")) text->alignment = Alignment(v["align"], where + ".align");
        if (v.contains("raycastTarget")) text->raycastTarget = Flag(v["raycastTarget"], where + ".raycastTarget");
        if (v.contains("style")) {
            const std::string style = Words(v["style"], where + ".style");
            if (style == "Bold") text->fontStyle = Engine::Text::FontStyle::Bold;
            else if (style == "Normal") text->fontStyle = Engine::Text::FontStyle::Normal;
            else Refuse(where + ".style", "unknown style \"" + style + "\" (Normal or Bold)");
        }
    }

    // The node's own image or text is the button's graphic; its colours tint that graphic.
    void ButtonOf(Engine::GameObject& obj, const Json& v, const std::string& where) {
        OnlyKeys(v, where, {"interactable", "normal", "pressed", "disabled", "pressedScale"});
        auto* button = obj.AddComponent<Engine::Button>();
        // A node that draws nothing can still be a button; its target graphic is then left as the
        // component made it.
        if (auto* graphic = obj.GetComponent<Engine::Graphic>()) button->targetGraphic = graphic;
        if (v.contains("interactable")) button->interactable = Flag(v["interactable"], where + ".interactable");
        if (v.contains("normal")) button->colors.normalColor = Colour(v["normal"], where + ".normal");
        if (v.contains("pressed")) button->colors.pressedColor = Colour(v["pressed"], where + ".pressed");
        if (v.contains("disabled")) button->colors.disabledColor = Colour(v["disabled"], where + ".disabled");
        if (v.contains("pressedScale")) button->pressedScale = Number(v["pressedScale"], where + ".pressedScale");
    }

    // The press feel of a touch target that is no button: {"scale": 0.92, "tint": "#e6e6e6"}.
    void Press(Engine::GameObject& obj, const Json& v, const std::string& where) {
        OnlyKeys(v, where, {"scale", "tint"});
        auto* press = obj.AddComponent<Engine::PressFeedback>();
        if (v.contains("scale")) press->pressedScale = Number(v["scale"], where + ".scale");
        if (v.contains("tint")) press->pressedTint = Colour(v["tint"], where + ".tint");
    }

    // Finds a part by its path below `obj` and never returns a missing one: a wrong path refuses
    // the layout. It sees only children that exist already, which is why Node calls Field, Scroll
    // and Tweens after its loop over the children.
    Engine::GameObject& Child(Engine::GameObject& obj, const Json& v, const std::string& where) {
        const std::string path = Words(v, where);
        Engine::Transform* t = obj.transform().Find(path);
        if (!t) Refuse(where, "no child \"" + path + "\"");
        return *t->gameObject();
    }

    // "textComponent" and "placeholder" name children of the field by path.
    void Field(Engine::GameObject& obj, const Json& v, const std::string& where) {
        OnlyKeys(v, where, {"textComponent", "placeholder", "characterLimit", "interactable"});
        auto* field = obj.AddComponent<Engine::InputField>();
        if (auto* graphic = obj.GetComponent<Engine::Graphic>()) field->targetGraphic = graphic;
        if (v.contains("textComponent")) {
            // Child proves only that the object exists. The component is tested separately, so
            // that the field never receives a null text from a layout that names the wrong child.
            auto* text = Child(obj, v["textComponent"], where + ".textComponent").GetComponent<Engine::Text>();
            if (!text) Refuse(where + ".textComponent", "the child has no text");
            field->textComponent = text;
        }
        if (v.contains("placeholder")) {
            // The placeholder may be a text or an image, since either one is a Graphic.
            auto* graphic = Child(obj, v["placeholder"], where + ".placeholder").GetComponent<Engine::Graphic>();
            if (!graphic) Refuse(where + ".placeholder", "the child draws nothing");
            field->placeholder = graphic;
        }
        if (v.contains("characterLimit")) field->characterLimit = static_cast<int>(Number(v["characterLimit"], where + ".characterLimit"));
        if (v.contains("interactable")) field->interactable = Flag(v["interactable"], where + ".interactable");
    }

    // Reads the two settings that vertical and grid groups have in common. It does not check for
    // unknown keys, so both callers list "padding" and "childAlignment" in their own OnlyKeys
    // call.
    void Aligned(Engine::LayoutGroup& group, const Json& v, const std::string& where) {
        if (v.contains("padding")) group.padding = Padding(v["padding"], where + ".padding");
        if (v.contains("childAlignment")) group.childAlignment = Alignment(v["childAlignment"], where + ".childAlignment");
    }

    // "controlWidth" and "controlHeight" decide whether the group sets the size of its children
    // along that axis; when left out, the component's default applies.
    void Vertical(Engine::GameObject& obj, const Json& v, const std::string& where) {
        OnlyKeys(v, where, {"spacing", "padding", "childAlignment", "controlWidth", "controlHeight"});
        auto* group = obj.AddComponent<Engine::VerticalLayoutGroup>();
        Aligned(*group, v, where);
        if (v.contains("spacing")) group->spacing = Number(v["spacing"], where + ".spacing");
        if (v.contains("controlWidth")) group->childControlWidth = Flag(v["controlWidth"], where + ".controlWidth");
        if (v.contains("controlHeight")) group->childControlHeight = Flag(v["controlHeight"], where + ".controlHeight");
    }

    void Grid(Engine::GameObject& obj, const Json& v, const std::string& where) {
        OnlyKeys(v, where, {"cellSize", "spacing", "padding", "childAlignment", "columns"});
        auto* grid = obj.AddComponent<Engine::GridLayoutGroup>();
        Aligned(*grid, v, where);
        // Cell size and spacing are pairs here, one value per axis, whereas the vertical group
        // takes a single number for its spacing.
        if (v.contains("cellSize")) grid->cellSize = Pair(v["cellSize"], where + ".cellSize");
        if (v.contains("spacing")) grid->spacing = Pair(v["spacing"], where + ".spacing");
        // Giving a column count also switches the constraint, since the count has a meaning only
        // together with the fixed-column mode. Without the key the grid keeps its default
        // constraint.
        if (v.contains("columns")) {
            grid->constraint = Engine::GridLayoutGroup::Constraint::FixedColumnCount;
            grid->constraintCount = static_cast<int>(Number(v["columns"], where + ".columns"));
        }
    }

    // "content" (required) and "viewport" name children by path.
    void Scroll(Engine::GameObject& obj, const Json& v, const std::string& where) {
        OnlyKeys(v, where, {"content", "viewport", "vertical", "horizontal", "movement", "inertia"});
        auto* scroll = obj.AddComponent<Engine::ScrollRect>();
        // The key is tested before it is read because looking up an absent key in a constant JSON
        // object is not allowed by the library. The same holds for the contains tests in front of
        // the other lookups.
        if (!v.contains("content")) Refuse(where, "a scroll view needs a \"content\"");
        scroll->content = Child(obj, v["content"], where + ".content").GetComponent<Engine::RectTransform>();
        if (v.contains("viewport"))
            scroll->viewport = Child(obj, v["viewport"], where + ".viewport").GetComponent<Engine::RectTransform>();
        if (v.contains("vertical")) scroll->vertical = Flag(v["vertical"], where + ".vertical");
        if (v.contains("horizontal")) scroll->horizontal = Flag(v["horizontal"], where + ".horizontal");
        if (v.contains("inertia")) scroll->inertia = Flag(v["inertia"], where + ".inertia");
        // Movement names are matched exactly, and an unknown one is refused with the word that was
        // found. Leaving the key out keeps the component's default.
        if (v.contains("movement")) {
            const std::string m = Words(v["movement"], where + ".movement");
            using M = Engine::ScrollRect::MovementType;
            if (m == "Elastic") scroll->movementType = M::Elastic;
            else if (m == "Clamped") scroll->movementType = M::Clamped;
            else if (m == "Unrestricted") scroll->movementType = M::Unrestricted;
            else Refuse(where + ".movement", "unknown movement \"" + m + "\"");
        }
    }

    // Lets flat layouts leave out the depth: [10, -20] becomes (10, -20, 0). For a scale, two
    // numbers therefore mean a z scale of 0.
    Engine::Vector3 Triple(const Json& v, const std::string& where) {
        if (!v.is_array() || (v.size() != 2 && v.size() != 3)) Refuse(where, "expected [x, y] or [x, y, z]");
        return {Number(v[0], where), Number(v[1], where), v.size() == 3 ? Number(v[2], where) : 0.0f};
    }

    // A TweenAnimation on the node and one tween component a list entry, each driving a child of
    // the node by path ("." for the node itself):
    //   {"kind": "CanvasGroup" | "Color" | "Position" | "Scale", "target": ".", "start": 0,
    //    "time": 0.25, "from": …, "to": …, "curve": [[time, value, inTangent, outTangent], …]}
    void Tweens(Engine::GameObject& obj, const Json& list, const std::string& where) {
        if (!list.is_array()) Refuse(where, "expected a list");
        // Added even when the list is empty, so code that looks for a TweenAnimation on this node
        // finds one whenever the layout has a "tweens" key.
        obj.AddComponent<TweenAnimation>();
        int index = 0;
        for (const Json& t : list) {
            // Entries have no names, so messages count them from 0: a mistake in the third one of
            // "windowObj" is reported at "windowObj.tweens[2]".
            const std::string at = where + "[" + std::to_string(index++) + "]";
            OnlyKeys(t, at, {"kind", "target", "start", "time", "from", "to", "curve"});
            // Each kind below reads these keys without a further test, so their presence is
            // settled here once.
            if (!t.contains("kind") || !t.contains("from") || !t.contains("to")) Refuse(at, "a tween needs \"kind\", \"from\" and \"to\"");
            const std::string kind = Words(t["kind"], at + ".kind");
            // The kinds differ in the type of `from` and `to`, so each branch fills those in on
            // its own class. The settings they share are then written through this base pointer,
            // which is set by then because the last branch refuses the layout.
            TweenBase* tween = nullptr;
            if (kind == "CanvasGroup") {
                auto* c = obj.AddComponent<TweenCanvasGroup>();
                c->from = Number(t["from"], at + ".from");
                c->to = Number(t["to"], at + ".to");
                tween = c;
            } else if (kind == "Color") {
                // The component always goes onto the node that holds the list, even when the tween
                // drives one of its children; only `target` points elsewhere.
                auto* c = obj.AddComponent<TweenColor>();
                c->from = Colour(t["from"], at + ".from");
                c->to = Colour(t["to"], at + ".to");
                tween = c;
            } else if (kind == "Position") {
                auto* c = obj.AddComponent<TweenPosition>();
                c->from = Triple(t["from"], at + ".from");
                c->to = Triple(t["to"], at + ".to");
                tween = c;
            } else if (kind == "Scale") {
                auto* c = obj.AddComponent<TweenScale>();
                c->from = Triple(t["from"], at + ".from");
                c->to = Triple(t["to"], at + ".to");
                tween = c;
            } else {
                Refuse(at + ".kind", "unknown tween \"" + kind + "\"");
            }
            // A missing target and "." both mean the node itself, which is handled here without a
            // search. When Child is called the key is therefore known to exist, and reading it
            // again is valid.
            const std::string target = t.contains("target") ? Words(t["target"], at + ".target") : ".";
            tween->target = target == "." ? &obj : &Child(obj, t["target"], at + ".target");
            if (t.contains("start")) tween->startTime = Number(t["start"], at + ".start");
            if (t.contains("time")) tween->animationTime = Number(t["time"], at + ".time");
            // Without this key the tween keeps its own default curve. An empty list is refused, as
            // a curve with no keys would give no values to follow.
            if (t.contains("curve")) {
                const Json& keys = t["curve"];
                if (!keys.is_array() || keys.empty()) Refuse(at + ".curve", "expected a list of keys");
                Engine::AnimationCurve curve;
                for (const Json& k : keys) {
                    if (!k.is_array() || k.size() != 4) Refuse(at + ".curve", "a key is [time, value, inTangent, outTangent]");
                    // The four numbers are taken by position, so [0, 0, 1, 1] is a key at time 0
                    // with value 0 and both tangents 1.
                    curve.AddKey({.time = Number(k[0], at + ".curve"), .value = Number(k[1], at + ".curve"),
                                  .inTangent = Number(k[2], at + ".curve"), .outTangent = Number(k[3], at + ".curve")});
                }
                tween->curve = curve;
            }
        }
    }
};

}  // namespace

// The boundary of the builder: a layout mistake leaves here as a failed result, not as an
// exception. Exceptions of another type are not caught and pass through to the caller.
Engine::Result<Engine::GameObject*> BuildUiFromText(Engine::Runtime& rt, std::string_view json, Engine::Transform* parent) {
    // With exceptions off, the parser marks bad text as discarded, which the next line tests.
    // Ignoring comments lets layout files carry notes, which plain JSON does not allow.
    Json root = Json::parse(json, nullptr, /*allow_exceptions=*/false, /*ignore_comments=*/true);
    if (root.is_discarded()) return Engine::Fail("not a JSON text");
    Builder builder(rt);
    try {
        return builder.Node(root, parent, "");
    } catch (const LayoutError& e) {
        // There is nothing to destroy when the refusal came before the first scene object, for
        // instance when the top node has no name.
        if (builder.root) rt.Destroy(builder.root);
        return Engine::Fail(e.message);
    }
}

// `path` is given without its ".json" ending. Both kinds of failure, an unreadable file and a
// refused layout, get the path put in front, so a message reads like "UI/HUD: windowObj.rect.pos:
// expected [x, y]".
Engine::Result<Engine::GameObject*> BuildUi(Engine::Runtime& rt, const std::string& path, Engine::Transform* parent) {
    auto text = rt.resources().LoadText(path + ".json");
    if (!text) return Engine::Fail(path + ": " + text.error());
    auto built = BuildUiFromText(rt, *text, parent);
    if (!built) return Engine::Fail(path + ": " + built.error());
    return built;
}

}  // namespace Velbrook::Content
