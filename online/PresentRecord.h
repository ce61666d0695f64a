#pragma once
// The "Present" record on the backend, shared by the send window, the sent-presents page and the
// receiving side: one decoration sent with a message by one player, found by the others.
//
//   UserName    string  the sender's account user name; finds the sender's own records and keeps
//                       them out of what the sender receives
//   PlayerName  string  the sender's display name
//   Message     string  the message text
//   DecoId      int     the sent decoration's id (DecoData::uniqueID)
//   ReadCount   int     0 at creation; +1 (the backend's atomic increment) at every opening of
//                       the message by a receiver, so it only grows
//   PointCount  int     0 at creation; the ReadCount up to which the sender has been paid, set
//                       only by the sender
//   createdAt           the backend's own creation time; orders the sender's list
//
// The three integers are backend numbers read back as 32-bit signed integers.
#include <cstdint>
#include <limits>
#include <string>

#include "engine/services/backend/BackendObject.h"

namespace Velbrook::PresentRecord {

inline constexpr const char* kClass = "Present";
inline constexpr const char* kUserName = "UserName";
inline constexpr const char* kPlayerName = "PlayerName";
inline constexpr const char* kMessage = "Message";
inline constexpr const char* kDecoId = "DecoId";
inline constexpr const char* kReadCount = "ReadCount";
inline constexpr const char* kPointCount = "PointCount";
// The record's creation date is the one the backend stamps on every object, under its own key.
inline constexpr const char* kCreateDate = "createdAt";

// A key's number as the game keeps it: 0 when missing or not a number, out-of-range values held
// at the ends of the 32-bit range.
inline int32_t Int(const Engine::BackendObject& record, const char* key) {
    const auto v = record.GetInt(key);
    if (!v) return 0;
    if (*v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (*v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(*v);
}

inline std::string Text(const Engine::BackendObject& record, const char* key) {
    return record.GetString(key).value_or(std::string());
}

}  // namespace Velbrook::PresentRecord
