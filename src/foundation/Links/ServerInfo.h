// The maker's servers: the table read at start-up from "servers.ini" (sections "http", "ftp"
// and "orders", each with "server", "username" and "password"), and the reversible codec of the
// passwords kept in settings files.
//
// The codec hides a password from a casual look only: anyone with the key sequence can decode
// it, so nothing secret belongs in a file that is shipped or shared. The key sequence is a
// setting whose default is the program's own sequence.
//
// The table is filled on the GUI thread at start-up; reads and the codec are safe from any
// thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orinthe {

struct TServerInfo {
    std::string Server;  // host name, optionally with a port or a scheme ("https://host")
    std::string UserName;
    std::string Password;  // plain, after decoding
};

// Indexes of the server table, in the order of the sections of "servers.ini".
enum TServerIndex : int { siHttp = 0, siFtp = 1, siOrders = 2 };
inline constexpr int ServerCount = 3;

inline constexpr const char* ServersFileName = "servers.ini";

// Reads "servers.ini" of the shipped data folder into the table; see InitServersFrom.
void InitServers();
// Reads the servers list FileName into the table; the file is only read, never written. A
// missing file, section or key gives empty strings. A file that exists but cannot be read gives
// empty servers too, and a stored password that cannot be decoded is left empty: both are
// written to the application log, so online features fail later instead of the start-up.
void InitServersFrom(const std::string& fileName);
// One entry of the table (empty before InitServers). Raises EInternalException for an index
// outside the table.
TServerInfo GetServer(int index);
void SetServer(int index, const TServerInfo& server);

// Password codec ---------------------------------------------------------------------------------

// The key sequence: one byte per position of the password, repeated for longer passwords.
std::vector<uint8_t> DefaultPasswordKey();
std::vector<uint8_t> GetPasswordKey();
// Sets the key sequence; an empty sequence raises EInternalException.
void SetPasswordKey(const std::vector<uint8_t>& key);

// The encoded text: two lower-case hexadecimal digits per character, without prefix or filler.
std::string EncodePassword(const std::string& plain);
// The plain text of an encoded text; decoding stops at the first pair of characters that is not
// hexadecimal (either case).
std::string DecodePassword(const std::string& encoded);
// The stored form: two hexadecimal digits giving N, (N and 15) filler characters, then the
// password as two upper-case hexadecimal digits per character. N and the filler are random.
std::string EncodeStoredPassword(const std::string& plain);
// The plain text of the stored form. Raises EInternalException "Error decoding password" when
// the first two characters are not a hexadecimal number.
std::string DecodeStoredPassword(const std::string& stored);

}  // namespace orinthe
