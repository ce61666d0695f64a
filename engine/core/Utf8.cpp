/*
 * Converts between UTF-8 bytes and code points. Decode checks each sequence and replaces what it
 * rejects, so its output holds only valid code points; Encode builds its result through Append,
 * and CodePointCount measures by decoding.
 */
#include "engine/core/Utf8.h"

namespace Engine::Utf8 {

std::u32string Decode(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        // The lead byte gives the number of continuation bytes, or -1 if it cannot start a
        // sequence. For e2 82 ac that is 2, and cp grows from 0x2 to 0x82 to 0x20ac.
        int extra = b < 0x80 ? 0 : (b & 0xe0) == 0xc0 ? 1 : (b & 0xf0) == 0xe0 ? 2 : (b & 0xf8) == 0xf0 ? 3 : -1;
        char32_t cp = extra == 0 ? b : extra == 1 ? (b & 0x1f) : extra == 2 ? (b & 0x0f) : (b & 0x07);
        // The last continuation byte must lie inside the text, so the loop below needs no bounds
        // check.
        bool ok = extra >= 0 && i + static_cast<size_t>(extra) < s.size();
        for (int k = 1; ok && k <= extra; ++k) {
            const auto c = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((c & 0xc0) != 0x80) ok = false;
            else cp = (cp << 6) | (c & 0x3f);
        }
        // Overlong forms and surrogates are as malformed as a broken sequence.
        if (ok && ((extra == 1 && cp < 0x80) || (extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10ffff)) ||
                   (cp >= 0xd800 && cp <= 0xdfff)))
            ok = false;
        if (!ok) {
            out.push_back(U'\xfffd');
            // Only the lead byte is skipped, so a good character after a broken sequence survives:
            // e2 41 gives U+FFFD, then "A".
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

// Takes the code point as given, without Decode's range checks. 0xe9 needs two bytes: c3, then a9.
void Append(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xc0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xe0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3f)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
    } else {
        out.push_back(static_cast<char>(0xf0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3f)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3f)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
    }
}

std::string Encode(std::u32string_view text) {
    std::string out;
    // A lower bound, one byte per code point; other than ASCII text makes the string grow.
    out.reserve(text.size());
    for (char32_t cp : text) Append(out, cp);
    return out;
}

size_t CodePointCount(std::string_view text) { return Decode(text).size(); }

}  // namespace Engine::Utf8
