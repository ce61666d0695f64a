// Fuzz target: the save reader on arbitrary plaintext (what a damaged or forged save decrypts to).
// Any input must give a record or an error: no crash, no hang, no outsized allocation (the
// script runs it with a malloc limit). A record that loads is written and read again, and
// printed, so the writer and the JSON printer see every graph the reader lets through.
#include <cstddef>
#include <cstdint>
#include <span>

#include "records/RecordFormat.h"
#include "records/RecordJson.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto record = Velbrook::RecordFormat::Deserialize(std::span<const uint8_t>(data, size));
    if (!record) {
        if (record.error().empty()) __builtin_trap();  // every refusal says why
        return 0;
    }
    auto again = Velbrook::RecordFormat::Serialize(*record);
    auto reread = Velbrook::RecordFormat::Deserialize(again.whole);
    if (auto* player = std::get_if<std::shared_ptr<Velbrook::PlayerData>>(&*record)) (void)Velbrook::ToCanonicalJson(**player);
    (void)reread;
    return 0;
}
