// The WAV reader the clips' lengths and the sound tests rely on: chunks it must step over, and
// the files it must refuse rather than misread.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/WavFile.h"

using namespace Engine;

namespace {

void Put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>(v >> (8 * i) & 0xff);
}
void Put16(std::string& s, uint16_t v) {
    s += static_cast<char>(v & 0xff);
    s += static_cast<char>(v >> 8);
}

struct Wav {
    uint16_t tag = 1, channels = 1, bits = 16;
    uint32_t rate = 22050;
    std::vector<int16_t> samples;
    std::string before;  // chunks between the format and the data
    bool dataFirst = false;
    size_t cutData = 0;  // bytes of the data left out at the end

    std::string Bytes() const {
        std::string fmt = "fmt ";
        Put32(fmt, 16);
        Put16(fmt, tag);
        Put16(fmt, channels);
        Put32(fmt, rate);
        Put32(fmt, rate * channels * bits / 8);
        Put16(fmt, static_cast<uint16_t>(channels * bits / 8));
        Put16(fmt, bits);
        std::string data = "data";
        Put32(data, static_cast<uint32_t>(samples.size() * 2));
        for (int16_t v : samples) Put16(data, static_cast<uint16_t>(v));
        data.resize(data.size() - cutData);
        std::string body = "WAVE" + (dataFirst ? data + fmt : fmt + before + data);
        std::string out = "RIFF";
        Put32(out, static_cast<uint32_t>(body.size()));
        return out + body;
    }
};

std::string Write(const std::string& bytes) {
    static int n = 0;
    const auto path = std::filesystem::temp_directory_path() / ("velbrook-wav-" + std::to_string(getpid()) + "-" + std::to_string(n++) + ".wav");
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
}

}  // namespace

TEST(WavFile, ReadsTheFormatAndSamplesPastOtherChunks) {
    Wav wav;
    wav.channels = 2;
    wav.samples = {1, -1, 32767, -32768, 300, -300};
    std::string list = "LIST";
    Put32(list, 5);
    list += "abcde";
    list += '\0';  // an odd chunk is padded to an even size
    wav.before = list;
    const std::string path = Write(wav.Bytes());
    auto format = ReadWavFormat(path);
    ASSERT_TRUE(format) << format.error();
    EXPECT_EQ(format->channels, 2);
    EXPECT_EQ(format->rate, 22050);
    EXPECT_EQ(format->frames, 3);
    EXPECT_DOUBLE_EQ(format->seconds(), 3.0 / 22050);
    auto file = ReadWav(path);
    ASSERT_TRUE(file) << file.error();
    EXPECT_EQ(file->samples, wav.samples);
    std::filesystem::remove(path);
}

TEST(WavFile, RefusesWhatIsNotSixteenBitPcmOrIsCutShort) {
    struct Case {
        const char* what;
        Wav wav;
        bool headerReads;  // the header alone is fine; only the samples are missing
    };
    Wav eightBit;
    eightBit.bits = 8;
    Wav floats;
    floats.tag = 3;
    Wav dataFirst;
    dataFirst.dataFirst = true;
    Wav cut;
    cut.samples = {1, 2, 3};
    cut.cutData = 2;
    for (auto& w : {&eightBit, &floats, &dataFirst}) w->samples = {1, 2};
    const Case cases[] = {{"8-bit", eightBit, false}, {"float", floats, false}, {"data first", dataFirst, false},
                          {"cut short", cut, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = Write(c.wav.Bytes());
        EXPECT_EQ(static_cast<bool>(ReadWavFormat(path)), c.headerReads);
        auto file = ReadWav(path);
        ASSERT_FALSE(file);
        EXPECT_NE(file.error().find(path), std::string::npos) << file.error();
        std::filesystem::remove(path);
    }
    const std::string avi = Write(std::string("RIFF\4\0\0\0AVI ", 12));
    EXPECT_FALSE(ReadWavFormat(avi));
    std::filesystem::remove(avi);
    EXPECT_FALSE(ReadWavFormat("/nonexistent/sound.wav"));
}
