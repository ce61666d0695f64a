// The game on a preferences store that cannot be read or that refuses its saves: the player is
// told once a session in the message dialog, the log says why, and nothing is written over what
// the store holds.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/core/Log.h"
#include "tests/engine/StoreDamage.h"
#include "tests/game/GameFixture.h"
#include "ui/CommonDialog.h"
#include "ui/UIManager.h"

using namespace Velbrook;
using namespace GameTests;

namespace {

constexpr double kFrame = 1.0 / 60;

// A profile folder as an earlier run left it: a save with three banked draws, the player's name,
// the first-start slides seen; the database closed.
std::filesystem::path EarlierProfile() {
    static int n = 0;
    const auto dir = std::filesystem::temp_directory_path() / ("velbrook-trouble-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
    std::filesystem::remove_all(dir);
    auto prefs = Engine::OpenSqlitePreferences(dir.string());
    EXPECT_TRUE(prefs) << prefs.error();
    PlayerData record;
    record.gachaCount = 3;
    EXPECT_TRUE(LocalDataCreater(**prefs).Save("savedata", record));
    PastFirstStart(**prefs);
    return dir;
}

CommonDialog& Dialog(Game& g) { return *g.gm().UIManager->commonDialog; }
bool Showing(Game& g) { return Dialog(g).windowObj->activeSelf(); }
// The player presses the dialog's one button and the window closes.
void Dismiss(Game& g) {
    ASSERT_TRUE(Showing(g));
    Dialog(g).singleButton->onClick.Invoke();
    g.front->RunFor(0.5, kFrame);
    ASSERT_FALSE(Showing(g));
}

}  // namespace

// Guards the fault of a damaged prefs.sqlite read as an empty one: the game started a fresh
// record, refused every save and told only the log. The read error is logged with SQLite's
// reason, the player is told at once (and not again for every refused save), the fresh record is
// played in memory, and the file stays byte for byte as it was, for mending.
TEST(SaveTrouble, ADamagedStoreIsLeftAsItIsAndThePlayerIsToldOnce) {
    struct Case {
        const char* what;
        const char* object;
    };
    for (const Case& c : {Case{"the rows' page", "prefs"}, Case{"the key index's page", "sqlite_autoindex_prefs_1"}}) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path dir = EarlierProfile(), file = dir / "prefs.sqlite";
        StoreDamage::DamagePageOf(file, c.object);
        const std::string before = StoreDamage::Bytes(file);
        Game g;
        auto store = Engine::OpenSqlitePreferences(dir.string());
        ASSERT_TRUE(store) << store.error();
        g.prefs->inner = std::move(*store);
        Engine::LogCapture log;
        g.Start();

        EXPECT_TRUE(log.Contains("read error", Engine::LogLevel::Error));
        EXPECT_TRUE(log.Contains("cannot read " + file.string() + ": database disk image is malformed", Engine::LogLevel::Error));
        EXPECT_EQ(g.record().gachaCount, 1) << "a fresh record, not the stored one";
        EXPECT_EQ(g.gm().GetPoint(), 0);
        ASSERT_TRUE(Showing(g)) << "told at the start";
        EXPECT_EQ(Dialog(g).messageText->text, "セーブデータを読み込めませんでした。\n今回のプレイはセーブされません。");
        Dismiss(g);

        // Play on: every save is refused and logged, and the player is not told again.
        g.gm().AddPoint(5);
        g.rt->SetPaused(true);
        g.rt->SetPaused(false);
        g.gm().AddPoint(2);
        g.front->RunFor(0.5, kFrame);
        EXPECT_FALSE(Showing(g));
        EXPECT_EQ(g.gm().GetPoint(), 7) << "the record in memory is played on, across the resume";
        EXPECT_TRUE(log.Contains("the save was refused: writes are held back", Engine::LogLevel::Warning));

        g.prefs->inner = Engine::NewMemoryPreferences();  // closes the database
        EXPECT_EQ(StoreDamage::Bytes(file), before) << "nothing written over the damaged file";
        EXPECT_FALSE(std::filesystem::exists(file.string() + "-wal"));
        std::filesystem::remove_all(dir);
    }
}

// Guards against a refused save told only to the log, told at every save, or lost when the
// dialog shows another message at that moment: the notice waits until that one is closed.
TEST(SaveTrouble, ARefusedSaveIsToldOnceWhenTheDialogIsFree) {
    Game g;
    g.Start();
    ASSERT_FALSE(Showing(g));
    ASSERT_TRUE(Dialog(g).Open("ほかのおしらせ", [] {}));
    g.prefs->refuse = true;
    Engine::LogCapture log;
    g.gm().AddPoint(5);
    EXPECT_TRUE(log.Contains("the save was refused: disk full", Engine::LogLevel::Warning));
    g.front->RunFor(0.5, kFrame);
    EXPECT_EQ(Dialog(g).messageText->text, "ほかのおしらせ");
    Dialog(g).singleButton->onClick.Invoke();
    g.front->RunFor(0.5, kFrame);
    ASSERT_TRUE(Showing(g)) << "the waiting notice, once the other one has closed";
    EXPECT_EQ(Dialog(g).messageText->text, "セーブできませんでした。\n空き容量やファイルの権限を\n確かめてください。");
    Dismiss(g);

    g.gm().AddPoint(1);
    g.rt->SetPaused(true);
    g.rt->SetPaused(false);
    g.front->RunFor(0.5, kFrame);
    EXPECT_FALSE(Showing(g)) << "once a session";
}
