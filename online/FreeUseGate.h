#pragma once
// The free-use gate of the actions that share the record's openCount (emptying the bag,
// sending a present, reading an unread present): the first eleven uses after a video are free,
// and from then on each use asks for a video while one is ready.
//
//   openCount > 10 and a video ready for the placement: the video is shown; when it ends,
//     whatever its result, openCount = 0, the record is saved and the action runs
//     (FreeUse::AfterVideo). Nothing happens before that.
//   otherwise: openCount + 1, the record is saved and the action runs at once (FreeUse::Counted
//     when the count was at most 10, FreeUse::NoVideo when a video was due but none was ready).
// A placement that stops being ready between the question and the show leaves everything as it
// was: no action, no count, no save. A game manager without an AdsShow has no video ready.
#include <cstdint>
#include <functional>
#include <string>

namespace Velbrook {

class GameManager;

enum class FreeUse { Counted, AfterVideo, NoVideo };

inline constexpr int32_t kFreeUses = 10;  // openCount above this asks for a video

// The action runs on the main thread; after a video, in a later frame, and only while the game
// manager still exists.
void FreeUseGate(GameManager& gm, const std::string& placement, std::function<void(FreeUse)> action);

}  // namespace Velbrook
