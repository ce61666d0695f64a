/*
 * Prints the received presents of the running scene as one JSON object. The data comes from one
 * scene object and the name tags from another, and the two are matched by list position alone.
 * Nothing in the scene is changed.
 */
#include "program/PresentSteps.h"

#include <nlohmann/json.hpp>

#include "online/PresentManager.h"
#include "online/PresentUIManager.h"
#include "records/RecordJson.h"

namespace Velbrook::Cli {

namespace {
// Texts from another player's client: bytes that are not UTF-8 show as U+FFFD, never an error.
std::string Quoted(const std::string& s) { return nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); }
}  // namespace

std::string DumpPresents(const Engine::Runtime& rt) {
    const PresentManager* manager = rt.FindObjectOfType<PresentManager>();
    // Without a manager the value is null, which a reader can tell from the empty list of a
    // manager with no presents.
    if (!manager) return "{\"presents\":null}";
    const PresentUIManager* labels = rt.FindObjectOfType<PresentUIManager>();
    std::string out = "{\"presents\":[";
    for (size_t i = 0; i < manager->presentDatas.size(); ++i) {
        const PresentData& p = *manager->presentDatas[i];
        // Present 2 belongs to tag 2. A missing tag manager, a shorter tag list, an empty entry or
        // an inactive tag object each give false.
        const bool label = labels && i < labels->textList.size() && labels->textList[i] &&
                           labels->textList[i]->gameObject()->activeInHierarchy();
        out += (i ? "," : "");
        out += "{\"DecoId\":" + std::to_string(p.DecoId) + ",\"PlayerName\":" + Quoted(p.PlayerName) +
               ",\"Message\":" + Quoted(p.Message) + ",\"ReadCount\":" + std::to_string(p.ReadCount) +
               ",\"Read\":" + std::to_string(p.Read) + ",\"pos\":[" + FormatSingle(p.pos.x) + "," + FormatSingle(p.pos.y) +
               "," + FormatSingle(p.pos.z) + "],\"label\":" + (label ? "true" : "false") + "}";
    }
    return out + "]}";
}

}  // namespace Velbrook::Cli
