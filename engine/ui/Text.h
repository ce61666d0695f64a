#pragma once
// A text label in the element's rectangle (UTF-8), laid out by TextLayout with the runtime's
// glyph measure (UISystem::glyphMeasure), so that headless code and the drawing agree on where
// every line goes.
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/TextLayout.h"

namespace Engine {

class Text : public Behaviour<Text, Graphic> {
public:
    using Anchor = TextAnchor;
    enum class HorizontalWrapMode { Wrap, Overflow };
    // Bold is drawn in the font's bold face; the layout measures the regular one, whose CJK
    // advances are the same, so a bold heading may run a little wider in Latin letters.
    enum class FontStyle { Normal, Bold };

    std::string text;
    int fontSize = 14;  // canvas units
    Anchor alignment = Anchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    float lineSpacing = 1;  // times the font's line height
    FontStyle fontStyle = FontStyle::Normal;

    // Labels take no pointer hits unless asked to.
    Text() { raycastTarget = false; }

    // The lines of `shown` (by default `text`) in this label's rectangle. The last answer is
    // kept and given again while the string, the settings and the glyph measure are the same.
    // NOTE: Layout()'s reference holds until the label is laid out again or destroyed.
    const TextLayout& Layout() const { return Laid(text); }
    TextLayout Layout(const std::string& shown) const { return Laid(shown); }
    TextSettings Settings() const;

private:
    const TextLayout& Laid(const std::string& shown) const;

    struct Kept {
        std::string shown;
        TextSettings settings;
        // Not held: the front end drops its font's measure before it closes the font library.
        // A weak pointer still names its measure after that one is gone (by its control block,
        // which no later measure can share); empty: nothing kept.
        std::weak_ptr<const GlyphMeasure> measure;
        TextLayout layout;
    };
    mutable Kept kept;
};

}  // namespace Engine
