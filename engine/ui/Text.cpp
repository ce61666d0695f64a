#include "engine/ui/Text.h"

#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "engine/core/Utf8.h"

namespace Engine {

TextSettings Text::Settings() const {
    TextSettings s;
    s.fontSize = fontSize;
    s.alignment = alignment;
    s.wrap = horizontalOverflow == HorizontalWrapMode::Wrap;
    s.lineSpacing = lineSpacing;
    if (RectTransform* rt = rectTransform()) s.size = rt->CanvasRect().size();
    return s;
}

TextLayout Text::Layout(const std::string& shown) const {
    return TextLayout::Lay(Utf8::Decode(shown), Settings(), UISystem::Get().Measure());
}

}  // namespace Engine
