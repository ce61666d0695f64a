#pragma once
// One received present as fetched from the backend's "Present" class: what the sender wrote,
// which decoration it is, where it stands on this player's planet, and whether this player has
// opened it since the fetch.
#include <cstdint>
#include <string>

#include "engine/core/Math.h"
#include "engine/services/backend/BackendService.h"

namespace Velbrook {

struct PresentData {
    std::string Message;          // the record's "Message"
    int32_t DecoId = 0;           // the record's "DecoId": a DecoData::uniqueID
    Engine::Vector3 pos;          // metres, where it stands; (0, 0, 0) until placed
    Engine::BackendObjectPtr backendRecord;  // the fetched record; its "ReadCount" counts the reads
    std::string PlayerName;       // the record's "PlayerName": the sender's display name
    int32_t ReadCount = 0;        // the record's "ReadCount" when fetched; never updated after
    int32_t Read = 0;             // 0 when fetched, 1 once this player has opened it
};

}  // namespace Velbrook
