#pragma once
// UTF-8: texts are stored as UTF-8, edited and measured in code points.
// Malformed bytes decode as U+FFFD one byte at a time, so every byte string has a length and
// nothing reads past its end.
#include <string>
#include <string_view>

namespace Engine::Utf8 {

std::u32string Decode(std::string_view text);
std::string Encode(std::u32string_view text);
void Append(std::string& out, char32_t codePoint);
size_t CodePointCount(std::string_view text);

}  // namespace Engine::Utf8
