#pragma once
// The player record as JSON, for players and support (velbrook-save) and for test dumps.
//
// Canonical JSON: one line and a final "\n"; every member of every object, keys in byte order,
// the members' source names; lists as arrays of their elements (capacity not shown); shared rows
// printed in full wherever they occur; integers in plain decimal; floats as the shortest of 7 or
// 9 significant digits that reads back to the same bits (C's %g layout), Infinity and NaN as
// the strings "Infinity", "-Infinity", "NaN"; texts as raw UTF-8 with only the JSON escapes
// that are required ("\"", "\\", \b \f \n \r \t, other controls as \u00xx).
//
// The reader takes canonical JSON (members may be left out: they keep the class's defaults) and
// the test-case form, which also states list capacities, named shared texts ("strings",
// {"$str": NAME}) and named shared rows ("objects", {"$ref": NAME}), and may name another root
// class ("rootType" with "root"). Unknown member names are refused everywhere.
#include <string>
#include <string_view>

#include "records/RecordFormat.h"
#include "engine/core/Result.h"
#include "records/PlayerData.h"

namespace Velbrook {

std::string ToCanonicalJson(const PlayerData& record);

Engine::Result<RecordFormat::AnyRecord> ParseRecordJson(std::string_view json);

// A 32-bit float as canonical JSON writes it.
std::string FormatSingle(float value);

}  // namespace Velbrook
