/*
 * Gathers a label's fields into layout settings and keeps the last layout, laying out again only
 * when the string, settings or glyph measure differ.
 */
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
    // The size is part of the compared settings, so resizing the rectangle is enough to cause a
    // new layout.
    if (RectTransform* rt = rectTransform()) s.size = rt->CanvasRect().size();
    return s;
}

const TextLayout& Text::Laid(const std::string& shown) const {
    const TextSettings settings = Settings();
    const std::shared_ptr<const GlyphMeasure>& measure = UISystem::Get().glyphMeasure;
    // Neither pointer ordering before the other means both share one control block.
    const bool sameMeasure = measure && !kept.measure.owner_before(measure) && !measure.owner_before(kept.measure);
    if (!sameMeasure || kept.shown != shown || !(kept.settings == settings)) {
        kept.layout = TextLayout::Lay(Utf8::Decode(shown), settings, *measure);
        kept.shown = shown;
        kept.settings = settings;
        kept.measure = measure;
    }
    return kept.layout;
}

}  // namespace Engine
