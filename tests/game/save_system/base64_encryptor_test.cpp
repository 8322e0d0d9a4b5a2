// Base64 of RFC 4648 over UTF-8 text, and the refusal of everything else.

#include "game/save_system/base64_encryptor.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace QuenlowGames::Cryptology {
namespace {

// One text and its encoding, checked in both directions.
struct Vector {
    std::string plain;
    std::string encoded;
};

TEST(Base64EncryptorTest, Rfc4648VectorsBothWays) {
    // The lengths 0 to 6 run through each way a text can end. One byte left over gives two padding
    // characters ("f" is Zg==), two left over give one ("fo" is Zm8=), and a full group of three
    // gives none ("foo" is Zm9v).
    const Vector vectors[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
                              {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
    for (const auto& v : vectors) {
        EXPECT_EQ(Base64Encryptor::Encrypt(v.plain), v.encoded) << v.plain;
        EXPECT_EQ(Base64Encryptor::Decrypt(v.encoded), v.plain) << v.encoded;
        // The second pair of names must give the same results as Encrypt and Decrypt.
        EXPECT_EQ(Base64Encryptor::ToEncrypted(v.plain), v.encoded);
        EXPECT_EQ(Base64Encryptor::FromEncrypted(v.encoded), v.plain);
    }
}

TEST(Base64EncryptorTest, RoundTripsAnyTextIncludingNonAscii) {
    // The text with U+0000 passes its length, 10, because a string built from the bare literal
    // would end at the zero.
    const std::string texts[] = {
        "{\"playerLevel\":3}",
        "Gr\u00fc\u00dfe aus K\u00f6rvessa",           // two-byte characters
        "\u6d77\u6226 \u2693 \u20ac",                   // three-byte characters
        "\U0001F6A2\U0001F30A",                         // four-byte characters
        std::string("nul\0inside", 10),                 // U+0000 is text too
        "\u007f\u0080\u07ff\u0800\uffff\U00010000\U0010FFFF",  // the edges of each length
    };
    for (const auto& s : texts) {
        // Every prefix ending on a character boundary changes the padding and the split of the last group.
        for (size_t n = 0; n <= s.size(); ++n) {
            std::string part = s.substr(0, n);
            // A cut inside a character is not valid text and Encrypt would throw, so it is
            // skipped. For a three-byte character, the cuts after its first and second byte are
            // passed over.
            if (Base64Encryptor::FirstInvalidUtf8(part) != std::string::npos) continue;
            std::string encoded = Base64Encryptor::Encrypt(part);
            // The output comes in whole groups of four and on a single line, however long the text
            // is; Decrypt rejects anything else.
            EXPECT_EQ(encoded.size() % 4, 0u);
            EXPECT_EQ(encoded.find_first_of("\r\n"), std::string::npos);
            EXPECT_EQ(Base64Encryptor::Decrypt(encoded), part);
        }
    }
}

// An input that must be refused, with a label for the failure output.
struct BadInput {
    const char* what;
    std::string input;
    std::string problem;  // a piece of the message
};

TEST(Base64EncryptorTest, DecryptRejectsInvalidInputNamingTheProblem) {
    // Zh== differs from Zg==, the encoding of "f", only in bits that padding should leave at zero.
    // Accepting it would give one text two encodings.
    const BadInput cases[] = {
        {"character outside the alphabet", "Zm9v!mFy", "bad character '!' at offset 4"},
        {"url-safe alphabet", "Zm9v-_Fy", "bad character '-'"},
        {"line break", "Zm9v\nYmFy", "bad character byte 0x0A at offset 4"},
        {"trailing line end", "Zm9v\n", "bad character byte 0x0A"},
        {"space", "Zm9v YmFy", "bad character ' '"},
        {"missing padding", "Zm9vYg", "length 6 is not a multiple of 4"},
        {"one character too many", "Zm9vY", "length 5"},
        {"padding in the middle", "Zg==Zm9v", "padding '=' inside the text"},
        {"padding before a character", "Zm=v", "padding '=' inside the text"},
        {"three padding characters", "Z===", "more than two padding"},
        {"bits under the padding", "Zh==", "non-zero bits before the padding"},
        {"bits under one padding", "Zm9=", "non-zero bits"},
        {"bytes that are not UTF-8", "//4=", "not UTF-8"},
        {"overlong form", "wK8=", "not UTF-8"},
        {"surrogate half", "7aCA", "not UTF-8"},
        {"character cut short", "4oI=", "not UTF-8: the decoded bytes hold an invalid byte 0xE2 at offset 0"},
    };
    for (const auto& c : cases) {
        try {
            Base64Encryptor::Decrypt(c.input);
            // Reached only when nothing was thrown. The failure is recorded and the loop goes on
            // to the remaining cases.
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const std::invalid_argument& e) {
            // Checking the message and not just the exception type makes sure the input was
            // refused for its own reason and not by some other check.
            EXPECT_NE(std::string(e.what()).find(c.problem), std::string::npos) << c.what << ": " << e.what();
        }
    }
}

// The four texts are a byte that UTF-8 never uses, a lead byte with nothing after it, a surrogate
// half, and a code point above U+10FFFF.
TEST(Base64EncryptorTest, EncryptRefusesTextThatIsNotUtf8) {
    // Otherwise it would produce a text that Decrypt refuses.
    for (std::string bad : {std::string("\xff"), std::string("ok\xc3"), std::string("\xed\xa0\x80"),
                            std::string("\xf4\x90\x80\x80")}) {
        EXPECT_THROW(Base64Encryptor::Encrypt(bad), std::invalid_argument);
    }
}

}  // namespace
}  // namespace QuenlowGames::Cryptology
