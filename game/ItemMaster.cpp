/*
 * Parses the comma-separated item table and looks rows up by id. ReadText cuts the text into
 * lines, Split cuts a line into fields, and ParseInt turns the number fields into integers or
 * throws. A throw from any line reaches the one catch around the whole loop, so it ends the
 * reading and not just that line.
 */
#include "game/ItemMaster.h"

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "engine/core/Log.h"
#include "game/MaterialMaster.h"

namespace Velbrook {

std::shared_ptr<ItemMasterData> ItemMaster::GetMasterDataByItemID(int32_t itemID) const {
    for (const auto& row : itemMasterList)
        if (row && row->itemID == itemID) return row;
    return nullptr;
}

namespace {

// Decimal with an optional sign, white space allowed around it; anything else is a failure.
int32_t ParseInt(const std::string& field) {
    // b and e close in on the field from both ends; a field of blanks only ends with b == e and
    // gives an empty core.
    size_t b = 0, e = field.size();
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; };
    while (b < e && space(field[b])) ++b;
    while (e > b && space(field[e - 1])) --e;
    std::string core = field.substr(b, e - b);
    size_t digits = (!core.empty() && (core[0] == '+' || core[0] == '-')) ? 1 : 0;
    // Catches an empty core (0 == 0) and a lone sign (1 == 1), which the digit loop below would
    // let through.
    if (core.size() == digits) throw std::invalid_argument("Input string was not in a correct format: \"" + field + "\"");
    for (size_t i = digits; i < core.size(); ++i)
        if (core[i] < '0' || core[i] > '9')
            throw std::invalid_argument("Input string was not in a correct format: \"" + field + "\"");
    // strtoll sets errno only on failure, so an old ERANGE would otherwise reject a good number.
    errno = 0;
    long long v = std::strtoll(core.c_str(), nullptr, 10);
    if (errno == ERANGE || v < INT32_MIN || v > INT32_MAX)
        throw std::out_of_range("Value was either too large or too small for an Int32: \"" + field + "\"");
    return static_cast<int32_t>(v);
}

// Keeps empty fields: "a,,b" gives three, a trailing comma adds an empty last one, and an empty
// line gives one. There is no quoting, so a comma inside a name raises the count and ReadText
// skips the line.
std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    while (true) {
        size_t comma = line.find(',', start);
        if (comma == std::string::npos) {
            fields.push_back(line.substr(start));
            return fields;
        }
        fields.push_back(line.substr(start, comma - start));
        start = comma + 1;
    }
}

}  // namespace

void ItemMaster::ReadText(const std::string& text) {
    size_t pos = 0;
    try {
        while (pos < text.size()) {
            size_t end = text.find_first_of("\r\n", pos);
            std::string line = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
            // Moves pos on before any continue below, or a skipped line would be read forever. In
            // "a\r\nb" end is 1 and pos becomes 3.
            if (end == std::string::npos) pos = text.size();
            else pos = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);

            if (line.find("//") != std::string::npos) continue;
            std::vector<std::string> f = Split(line);
            if (f.size() != 7) continue;
            auto row = std::make_shared<ItemMasterData>();
            row->itemID = ParseInt(f[0]);
            row->itemType = ParseInt(f[1]);
            row->itemName = Engine::String(f[2]);
            row->itemInfo = Engine::String(f[3]);
            auto material = std::make_shared<MaterialNumData>();
            material->materialMasterID = kPointMaterialID;
            material->num = ParseInt(f[4]);
            row->materialData->Add(material);
            // Added only after every number has parsed, so a failing line leaves no half-filled
            // row.
            itemMasterList.Add(row);
        }
    } catch (const std::exception& e) {
        Engine::Log::Error(e.what());
    }
}

}  // namespace Velbrook
