#pragma once
// Base64 of RFC 4648 (standard alphabet, "=" padding, no line breaks) over UTF-8 text. The "encryption"
// only keeps the save file from being read at a glance; it protects nothing.

#include <string>

namespace QuenlowGames::Cryptology {

class Base64Encryptor {
public:
    /// Throws std::invalid_argument when `data` is not valid UTF-8, so every result decrypts back.
    static std::string Encrypt(const std::string& data);
    /// Throws std::invalid_argument naming the problem (character, length, padding, or not UTF-8).
    static std::string Decrypt(const std::string& data);
    static std::string ToEncrypted(const std::string& data) { return Encrypt(data); }
    static std::string FromEncrypted(const std::string& data) { return Decrypt(data); }

    /// The offset of the first byte that breaks UTF-8 (overlong forms and surrogates included), or npos.
    static size_t FirstInvalidUtf8(const std::string& text);
};

}  // namespace QuenlowGames::Cryptology
