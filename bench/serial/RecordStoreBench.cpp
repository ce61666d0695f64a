// Save and load of the player record, whole and stage by stage, for the typical reference save
// and for a large record (hundreds of collection entries). Budget: a whole save and a whole load
// each well under 1 ms on one core. The key derivation is paid anew on every call by design;
// for the typical record it is most of the cost, for the large one the graph stages weigh more.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <array>
#include <fstream>
#include <iterator>

#include "records/LocalDataCreater.h"
#include "records/RecordFormat.h"
#include "records/RecordJson.h"
#include "engine/serial/NrbfReader.h"
#include "engine/services/PreferencesStore.h"

using namespace Velbrook;

namespace {

// Reads the file in binary so its bytes reach the parser unchanged. std::get throws if the parsed
// record is of another type than PlayerData.
std::shared_ptr<PlayerData> Typical() {
    std::ifstream in(std::string(VELBROOK_VECTORS_DIR) + "/typical.json", std::ios::binary);
    std::string json((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return std::get<std::shared_ptr<PlayerData>>(*ParseRecordJson(json));
}

// 500 collection entries with their own rows, 150 bag entries sharing rows, 40 buildings and
// decorations, 156 ids looked at.
std::shared_ptr<PlayerData> Large() {
    auto r = std::make_shared<PlayerData>();
    r->campData = NewRecordList<CampData>();
    r->decoData = NewRecordList<DecoSaveData>();
    r->materialData = NewRecordList<MaterialNumData>();
    r->itemData = NewRecordList<ItemNumData>();
    r->bagData = NewRecordList<ItemNumData>();
    r->getData = std::make_shared<Engine::List<int32_t>>();
    for (int i = 0; i < 40; ++i) {
        auto c = std::make_shared<CampData>();
        c->uniqueID = i;
        c->editX = i * 0.25f;
        r->campData->Add(c);
        auto d = std::make_shared<DecoSaveData>();
        // Buildings take ids 0 to 39 and decorations 100 to 139, so the two ranges do not overlap.
        d->uniqueID = 100 + i;
        d->editRotate = 90;
        r->decoData->Add(d);
    }
    for (int i = 0; i < 500; ++i) {
        // A new row for each entry keeps the graph large: sharing one row would leave the
        // serializer far fewer objects and strings to write.
        auto row = std::make_shared<ItemMasterData>();
        row->itemID = i;
        row->itemName = "アイテム " + std::to_string(i);
        row->itemInfo = "森で見つけた、ちょっと珍しいもの。";
        auto m = std::make_shared<MaterialNumData>();
        m->materialMasterID = 1;
        m->num = i % 20;
        // Unlike the record's own lists, this one is not created here: the code relies on a new
        // ItemMasterData already having it.
        row->materialData->Add(m);
        auto e = std::make_shared<ItemNumData>();
        e->itemMaster = row;
        e->num = i;
        r->itemData->Add(e);
        if (i % 4 == 0 && r->bagData->Count() < 150) {
            auto b = std::make_shared<ItemNumData>();
            // The bag entry points at the same row object as the collection entry, so the graph
            // contains shared references as well as separate objects.
            b->itemMaster = row;
            r->bagData->Add(b);
        }
    }
    for (int i = 1; i <= 156; ++i) r->getData->Add(i);
    return r;
}

// 0 selects the typical record and any other number the large one. Name makes the same split, so
// change both together or the labels will describe the wrong record.
std::shared_ptr<PlayerData> Record(int which) { return which == 0 ? Typical() : Large(); }
const char* Name(int which) { return which == 0 ? "typical" : "large"; }

// Serializes the record once more to get its sizes, so call it after the timed loop. It reads
// range(0), so a benchmark using it must be registered with an Arg.
void Label(benchmark::State& state, const PlayerData& record) {
    auto s = RecordFormat::Serialize(record);
    state.SetLabel(std::string(Name(static_cast<int>(state.range(0)))) + " " + std::to_string(s.length) + " B serialised, " +
                   std::to_string(s.whole.size()) + " B plaintext");
}

// Each iteration builds a new LocalDataCreater, so its construction is timed along with the save.
// Every save overwrites the same key, and the store does not grow.
void BM_SaveWhole(benchmark::State& state) {
    auto record = Record(static_cast<int>(state.range(0)));
    auto prefs = Engine::NewMemoryPreferences();
    for (auto _ : state) benchmark::DoNotOptimize(LocalDataCreater(*prefs).Save("savedata", *record));
    Label(state, *record);
}
void BM_LoadWhole(benchmark::State& state) {
    auto record = Record(static_cast<int>(state.range(0)));
    auto prefs = Engine::NewMemoryPreferences();
    // Fills the store before timing starts. The loads below use other objects, which can read the
    // value because they are built with the same default settings.
    LocalDataCreater(*prefs).Save("savedata", *record);
    for (auto _ : state) benchmark::DoNotOptimize(LocalDataCreater(*prefs).Load<PlayerData>("savedata"));
    Label(state, *record);
}
void BM_Serialise(benchmark::State& state) {
    auto record = Record(static_cast<int>(state.range(0)));
    // DoNotOptimize keeps the compiler from dropping work whose result is otherwise unused; the
    // loops below use it for the same reason.
    for (auto _ : state) benchmark::DoNotOptimize(RecordFormat::Serialize(*record));
    Label(state, *record);
}
void BM_Deserialise(benchmark::State& state) {
    auto record = Record(static_cast<int>(state.range(0)));
    // The plaintext is made once, outside the loop, so only reading it back is timed.
    auto plain = RecordFormat::Serialize(*record).whole;
    for (auto _ : state) benchmark::DoNotOptimize(RecordFormat::Deserialize<PlayerData>(plain));
    Label(state, *record);
}
// The format-level half of Deserialise: the object table, without the record classes.
void BM_ReadGraph(benchmark::State& state) {
    auto record = Record(static_cast<int>(state.range(0)));
    auto plain = RecordFormat::Serialize(*record).whole;
    for (auto _ : state) benchmark::DoNotOptimize(Engine::Nrbf::Read(plain));
    // Reads the graph once more, untimed, to report how many objects it holds.
    state.counters["objects"] = static_cast<double>(Engine::Nrbf::Read(plain)->objects.Count());
    Label(state, *record);
}
// SetUp overwrites the same key and IV each time, so one object can repeat it with equal work. No
// record is involved, hence no Arg and no Label.
void BM_Derive(benchmark::State& state) {
    auto prefs = Engine::NewMemoryPreferences();
    LocalDataCreater store(*prefs);
    for (auto _ : state) store.SetUp();
}
// The same derivation through OpenSSL's generic PBKDF2, the reference Derive must match byte for
// byte and beat.
void BM_DeriveOpenSsl(benchmark::State& state) {
    // Default settings, as the one-argument LocalDataCreater constructor uses, so both derivations
    // do the same number of iterations over the same password and salt.
    const LocalDataCreater::Settings settings;
    std::array<uint8_t, 32> stream;
    for (auto _ : state) {
        if (PKCS5_PBKDF2_HMAC(settings.password.data(), static_cast<int>(settings.password.size()),
                              reinterpret_cast<const unsigned char*>(settings.salt.data()), static_cast<int>(settings.salt.size()),
                              settings.iterations, EVP_sha1(), static_cast<int>(stream.size()), stream.data()) != 1)
            state.SkipWithError("PKCS5_PBKDF2_HMAC failed");
        benchmark::DoNotOptimize(stream);
    }
}
void BM_EncryptOnly(benchmark::State& state) {
    // Encryptor runs the key set-up too; its derive-free cost is Encryptor minus Derive.
    auto record = Record(static_cast<int>(state.range(0)));
    auto plain = RecordFormat::Serialize(*record).whole;
    auto prefs = Engine::NewMemoryPreferences();
    LocalDataCreater store(*prefs);
    for (auto _ : state) benchmark::DoNotOptimize(store.Encryptor(plain));
    Label(state, *record);
}
// Decryptore derives the key itself, so this time includes a derivation as well; subtract
// BM_Derive to estimate the decryption alone.
void BM_DecryptOnly(benchmark::State& state) {
    auto record = Record(static_cast<int>(state.range(0)));
    auto prefs = Engine::NewMemoryPreferences();
    LocalDataCreater store(*prefs);
    auto cipher = store.Encryptor(RecordFormat::Serialize(*record).whole);
    for (auto _ : state) benchmark::DoNotOptimize(store.Decryptore(cipher));
    Label(state, *record);
}
void BM_Encode(benchmark::State& state) {
    auto record = Record(static_cast<int>(state.range(0)));
    auto prefs = Engine::NewMemoryPreferences();
    LocalDataCreater store(*prefs);
    // The store is needed only to produce realistic ciphertext. ToBase64 is static and uses no
    // key, so no derivation falls inside the timed loop.
    auto cipher = store.Encryptor(RecordFormat::Serialize(*record).whole);
    for (auto _ : state) benchmark::DoNotOptimize(LocalDataCreater::ToBase64(cipher));
    Label(state, *record);
}
void BM_DecodeBase64(benchmark::State& state) {
    auto record = Record(static_cast<int>(state.range(0)));
    auto prefs = Engine::NewMemoryPreferences();
    LocalDataCreater store(*prefs);
    // ToBase64 writes no line breaks, so the decoder's whitespace skipping is not exercised here;
    // nearly all the time goes to full groups of four characters.
    auto text = LocalDataCreater::ToBase64(store.Encryptor(RecordFormat::Serialize(*record).whole));
    for (auto _ : state) benchmark::DoNotOptimize(LocalDataCreater::FromBase64(text));
    Label(state, *record);
}
// Serializing, encrypting and encoding happen once before the loop, leaving just the write of
// finished text. The preferences live in memory, so no disk access is measured.
void BM_StoreMemory(benchmark::State& state) {
    auto record = Record(static_cast<int>(state.range(0)));
    auto prefs = Engine::NewMemoryPreferences();
    LocalDataCreater store(*prefs);
    auto text = store.Encode(RecordFormat::Serialize(*record).whole);
    for (auto _ : state) benchmark::DoNotOptimize(store.Store("savedata", text));
    Label(state, *record);
}

}  // namespace

// Arg(0) runs the typical record and Arg(1) the large one. The two derivation benchmarks take no
// Arg because their cost does not depend on a record.
BENCHMARK(BM_SaveWhole)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadWhole)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Serialise)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Deserialise)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadGraph)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Derive)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeriveOpenSsl)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EncryptOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecryptOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Encode)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeBase64)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StoreMemory)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
