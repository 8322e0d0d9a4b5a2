// The save file's bytes: Base64 of a compact JSON object, members in declared order, exact floats.

#include "game/save_system/saver.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <random>

#include "tests/game/save_system/save_test_support.h"

namespace QuenlowGames::SaveSystem::test {
namespace {

using Cryptology::Base64Encryptor;

// Saves records through Saver, then looks at the result in three ways: as raw bytes, as the
// decoded JSON text and as a loaded record. The expected JSON is written out by hand, so a change
// of member order or number format fails even if saving and loading still agree with each other.
// Floats are compared by their bits, with the named edge values and thousands of random ones going
// through ToJson and FromJson in memory. A record that cannot be written must throw and leave the
// earlier file untouched.
class SaverTest : public SaveFolderTest {};

// The json field is the exact expected text, to the last character.
struct FormatCase {
    const char* what;
    SavedData record;
    std::string json;
};

TEST_F(SaverTest, FileIsOneLineOfBase64OfTheCompactJsonInDeclaredOrder) {
    // Whole numbers have no fraction, while a float keeps one even when it is zero: 0 for coins,
    // 0.0 for playerSpeed. Floats get the digits a float needs and no more, so 10.2f gives 10.2
    // and not the longer digits of its value as a double. Very small and large ones turn to
    // exponents: 1e-7f gives 1e-07, and 16777216.0f gives 1.6777216e+07.
    const FormatCase cases[] = {
        {"a player's progress", SampleRecord(),
         R"({"playerLevel":7,"playerExp":340,"coins":1250,"playerSpeed":5.5,"playerDamage":10.2,)"
         R"("playerFireRate":1.3,"playerCritChance":0.15,"playerHealth":180,"uiLevelIndex":12,"currentLevelIndex":3})"},
        {"all zeros", SavedData(),
         R"({"playerLevel":0,"playerExp":0,"coins":0,"playerSpeed":0.0,"playerDamage":0.0,"playerFireRate":0.0,)"
         R"("playerCritChance":0.0,"playerHealth":0,"uiLevelIndex":0,"currentLevelIndex":0})"},
        {"extremes", SavedData(INT_MIN, INT_MAX, -1, -0.5f, 1e-7f, 3.4028235e38f, 16777216.0f, 2147483647, -7, 1),
         R"({"playerLevel":-2147483648,"playerExp":2147483647,"coins":-1,"playerSpeed":-0.5,"playerDamage":1e-07,)"
         R"("playerFireRate":3.4028235e+38,"playerCritChance":1.6777216e+07,"playerHealth":2147483647,)"
         R"("uiLevelIndex":-7,"currentLevelIndex":1})"},
    };
    for (const auto& c : cases) {
        Saver::Save(c.record, SaveFile().string());
        std::string bytes = kv::PersistentData::ReadWholeFile(SaveFile());
        // Both sides use the same encoder, so this proves that Save adds nothing around the
        // Base64; the character check that follows does not depend on the encoder.
        EXPECT_EQ(bytes, Base64Encryptor::Encrypt(c.json)) << c.what;
        EXPECT_EQ(bytes.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
                  std::string::npos)
            << c.what << ": no line end, no byte-order mark, nothing but Base64";
        EXPECT_EQ(SaveFileJson(), c.json) << c.what;
        EXPECT_EQ(Saver::Load<SavedData>(SaveFile().string()), c.record) << c.what;
    }
}

TEST_F(SaverTest, WrittenRecordReadsBackFieldByField) {
    // The last record holds floats with no exact short decimal form, such as 1.0f / 3.0f, which
    // comes back wrong if too few digits are written.
    const SavedData records[] = {SampleRecord(), DefaultRecord(), SavedData(),
                                 SavedData(99, 123456, 987654321, 0.1f, 1.0f / 3.0f, 123.456f, 0.999f, 5000, 250, 17)};
    for (const auto& written : records) {
        Saver::Save(written, SaveFile().string());
        SavedData read = Saver::Load<SavedData>(SaveFile().string());
        EXPECT_EQ(read.playerLevel, written.playerLevel);
        EXPECT_EQ(read.playerExp, written.playerExp);
        EXPECT_EQ(read.coins, written.coins);
        // Comparing bits is stricter than ==, which takes 0.0 and -0.0 for equal. Going field by
        // field also keeps the test independent of SavedData's own comparison and names the field
        // that failed.
        EXPECT_EQ(std::bit_cast<uint32_t>(read.playerSpeed), std::bit_cast<uint32_t>(written.playerSpeed));
        EXPECT_EQ(std::bit_cast<uint32_t>(read.playerDamage), std::bit_cast<uint32_t>(written.playerDamage));
        EXPECT_EQ(std::bit_cast<uint32_t>(read.playerFireRate), std::bit_cast<uint32_t>(written.playerFireRate));
        EXPECT_EQ(std::bit_cast<uint32_t>(read.playerCritChance), std::bit_cast<uint32_t>(written.playerCritChance));
        EXPECT_EQ(read.playerHealth, written.playerHealth);
        EXPECT_EQ(read.uiLevelIndex, written.uiLevelIndex);
        EXPECT_EQ(read.currentLevelIndex, written.currentLevelIndex);
    }
}

TEST_F(SaverTest, EveryFiniteFloatReadsBackToTheSameBits) {
    // Random bit patterns reach subnormals, huge values and every exponent; the named ones are the edges.
    std::mt19937 random(20240611);
    // The seed is fixed, so a failing value turns up again on the next run. 16777217.0f is one
    // above 2 to the power of 24, which a float cannot hold, so it is stored as 16777216.
    std::vector<float> values = {std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::min(),
                                 std::numeric_limits<float>::max(), -0.0f, 0.1f, 0.3f, 16777217.0f, 1e10f};
    // The eight edge values count towards the 20000.
    while (values.size() < 20000) {
        float f = std::bit_cast<float>(static_cast<uint32_t>(random()));
        // Patterns with all exponent bits set are infinities or NaN, which the format refuses;
        // they are dropped and another is drawn.
        if (std::isfinite(f)) values.push_back(f);
    }
    for (float f : values) {
        SavedData d;
        d.playerSpeed = f;
        // The negated value goes into a second field, so each pass tries both signs; for -0.0f
        // this one holds plain zero.
        d.playerCritChance = -f;
        SavedData back = Saver::FromJson(Saver::ToJson(d), SavedData());
        // ASSERT ends the test at the first mismatch, as one broken rule could otherwise print
        // thousands of failures.
        ASSERT_EQ(std::bit_cast<uint32_t>(back.playerSpeed), std::bit_cast<uint32_t>(f)) << Saver::ToJson(d);
        ASSERT_EQ(std::bit_cast<uint32_t>(back.playerCritChance), std::bit_cast<uint32_t>(-f)) << Saver::ToJson(d);
    }
}

TEST_F(SaverTest, NonFiniteFloatIsRefusedAndTheOldFileKept) {
    // JSON cannot hold it, and a file the next start could not read would cost the player everything.
    Saver::Save(SampleRecord(), SaveFile().string());
    std::string before = kv::PersistentData::ReadWholeFile(SaveFile());
    for (float bad : {std::nanf(""), INFINITY, -INFINITY}) {
        // One field of a good record is spoilt, so the error has just one right field to name.
        SavedData d = SampleRecord();
        d.playerFireRate = bad;
        try {
            Saver::Save(d, SaveFile().string());
            // Reached only if Save returned without throwing.
            ADD_FAILURE() << "saved " << bad;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(SaveFile().string()), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("playerFireRate"), std::string::npos) << e.what();
        }
        // Checked after each bad value: a Save that emptied or began the file before finding the
        // bad float would differ here.
        EXPECT_EQ(kv::PersistentData::ReadWholeFile(SaveFile()), before);
    }
}

TEST_F(SaverTest, PrettyJsonKeepsTheOrderAndReadsBack) {
    std::string pretty = Saver::ToJson(SampleRecord(), true);
    // Two spaces of indent, one after each colon, and no line break after the closing brace.
    EXPECT_EQ(pretty,
              "{\n  \"playerLevel\": 7,\n  \"playerExp\": 340,\n  \"coins\": 1250,\n  \"playerSpeed\": 5.5,\n"
              "  \"playerDamage\": 10.2,\n  \"playerFireRate\": 1.3,\n  \"playerCritChance\": 0.15,\n"
              "  \"playerHealth\": 180,\n  \"uiLevelIndex\": 12,\n  \"currentLevelIndex\": 3\n}");
    EXPECT_EQ(Saver::FromJson(pretty, SavedData()), SampleRecord());
}

}  // namespace
}  // namespace QuenlowGames::SaveSystem::test
