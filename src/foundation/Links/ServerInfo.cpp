/*
 * Holds the table of servers and the codec for their passwords. InitServersFrom reads the file
 * into a local table, runs each stored password through DecodeStoredPassword and then replaces the
 * shared table in one step. Both stored and plain encodings share the same XOR with a repeating
 * key, the stored form adding a random prefix. The table and the key are guarded by one lock, and
 * accessors return copies. A key other than the default must be set before the servers are read,
 * since passwords are decoded during the read.
 */
#include "foundation/Links/ServerInfo.h"

#include <array>
#include <mutex>
#include <optional>
#include <random>

#include "foundation/Containers/GlobalTypes.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Logs/AppLogs.h"
#include "foundation/Settings/DataPaths.h"
#include "foundation/Settings/IniFiles.h"

namespace orinthe {
namespace {

// The position here is the index into gServers, so the order must match TServerIndex.
constexpr std::array<const char*, ServerCount> kSections = {"http", "ftp", "orders"};

// Any fixed sequence serves, as long as encoding and decoding use the same one.
const std::vector<uint8_t> kDefaultKey = {0x5A, 0xC3, 0x17, 0x8E, 0x29, 0xF4, 0x6B, 0xD0,
                                          0x3C, 0x91, 0x4E, 0xA7, 0x02, 0xB8, 0x75, 0xE6};

// Guards gServers and gKey. It is not recursive, so code that holds it must not call
// GetPasswordKey or the codec functions that use it.
std::mutex gLock;
std::array<TServerInfo, ServerCount> gServers;
std::vector<uint8_t> gKey = kDefaultKey;

// An empty result marks a character that is not hexadecimal, which keeps it apart from the valid
// byte 0. '4' and 'F' give 4 * 16 + 15 = 79.
std::optional<uint8_t> HexPair(char high, char low) {
    const int h = HexValue(high), l = HexValue(low);
    if (h < 0 || l < 0) return std::nullopt;
    return static_cast<uint8_t>(h * 16 + l);
}

std::string EncodeWith(const std::string& plain, const char* digits) {
    // One copy of the key serves the whole text, so a concurrent SetPasswordKey cannot change it
    // halfway. The modulo below relies on the key not being empty, which SetPasswordKey enforces.
    std::vector<uint8_t> key = GetPasswordKey();
    std::string encoded;
    encoded.reserve(plain.size() * 2);
    for (size_t i = 0; i < plain.size(); ++i) {
        auto c = static_cast<uint8_t>(static_cast<uint8_t>(plain[i]) ^ key[i % key.size()]);
        encoded += digits[c >> 4];
        encoded += digits[c & 0x0F];
    }
    return encoded;
}

void CheckIndex(int index) {
    if (index < 0 || index >= ServerCount)
        throw EInternalException("ServerInfo: server index " + std::to_string(index) +
                                 " outside the table");
}

}  // namespace

void InitServers() {
    InitServersFrom(GetDataFile(dfData, ServersFileName));
}

void InitServersFrom(const std::string& fileName) {
    // Filled without the lock, because decoding takes gLock itself. Other threads see the previous
    // table or the complete new one; after a failed read the new one is empty.
    std::array<TServerInfo, ServerCount> servers;
    auto document = TIniDocument::Open(fileName);
    if (document->Failed()) {
        AddAppLog("The servers list \"" + fileName + "\" could not be read (" + document->Error() +
                  "); no servers are configured.");
    } else {
        for (int i = 0; i < ServerCount; ++i) {
            auto read = [&](const char* key) {
                return document->ReadValue(kSections[i], key).value_or(std::string());
            };
            servers[i].Server = read("server");
            servers[i].UserName = read("username");
            std::string stored = read("password");
            // A missing password is normal and must not reach the decoder, which raises an error
            // for an empty text.
            if (stored.empty()) continue;
            try {
                // The exception is caught per section, so one bad password leaves the other
                // servers and this entry's remaining fields usable.
                servers[i].Password = DecodeStoredPassword(stored);
            } catch (const EInternalException& e) {
                AddAppLog(std::string(e.what()) + " of section \"" + kSections[i] + "\" in \"" +
                          fileName + "\"; the password is left empty.");
            }
        }
    }
    std::lock_guard lock(gLock);
    gServers = std::move(servers);
}

TServerInfo GetServer(int index) {
    CheckIndex(index);
    std::lock_guard lock(gLock);
    return gServers[index];
}

void SetServer(int index, const TServerInfo& server) {
    CheckIndex(index);
    std::lock_guard lock(gLock);
    gServers[index] = server;
}

std::vector<uint8_t> DefaultPasswordKey() {
    return kDefaultKey;
}

std::vector<uint8_t> GetPasswordKey() {
    std::lock_guard lock(gLock);
    return gKey;
}

void SetPasswordKey(const std::vector<uint8_t>& key) {
    if (key.empty()) throw EInternalException("The password key sequence must not be empty");
    std::lock_guard lock(gLock);
    gKey = key;
}

std::string EncodePassword(const std::string& plain) {
    return EncodeWith(plain, "0123456789abcdef");
}

std::string DecodePassword(const std::string& encoded) {
    std::vector<uint8_t> key = GetPasswordKey();
    std::string plain;
    // Takes two digits at a time and ignores a single one left at the end. The position in the key
    // is the number of characters decoded so far.
    for (size_t i = 0; i + 1 < encoded.size(); i += 2) {
        auto c = HexPair(encoded[i], encoded[i + 1]);
        if (!c) break;
        size_t position = plain.size();
        plain += static_cast<char>(*c ^ key[position % key.size()]);
    }
    return plain;
}

// The low four bits of N give the filler length: "23" is followed by 3 digits, and the password
// starts at index 5. The key starts at its first byte there, whatever the filler length.
std::string EncodeStoredPassword(const std::string& plain) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::random_device random;
    auto n = static_cast<uint8_t>(random());
    std::string stored{digits[n >> 4], digits[n & 0x0F]};
    for (int i = 0; i < (n & 15); ++i) stored += digits[random() & 0x0F];
    return stored + EncodeWith(plain, digits);
}

std::string DecodeStoredPassword(const std::string& stored) {
    std::optional<uint8_t> n;
    if (stored.size() >= 2) n = HexPair(stored[0], stored[1]);
    if (!n) throw EInternalException("Error decoding password");
    size_t start = 2 + (*n & 15);
    // A text that ends within the filler gives an empty password; the test also keeps substr from
    // throwing when start lies beyond the end.
    return start < stored.size() ? DecodePassword(stored.substr(start)) : std::string();
}

}  // namespace orinthe
