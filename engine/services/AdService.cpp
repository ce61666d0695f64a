/*
 * Gives a fixed word for each show result; a value outside the enum gives "?".
 */
#include "engine/services/AdService.h"

namespace Engine {

const char* ShowResultName(ShowResult result) {
    switch (result) {
        case ShowResult::Failed: return "Failed";
        case ShowResult::Skipped: return "Skipped";
        case ShowResult::Finished: return "Finished";
    }
    return "?";
}

}  // namespace Engine
