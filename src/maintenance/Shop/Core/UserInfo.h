// The customer's contact details, kept in "orderinfo.ini" of the user's Data folder (section
// "Registration Info") so that the billing form is filled in again at the next order. The file
// holds personal data: it is written with mode 0600, through a temporary file and a rename. No
// card data is ever part of it.
//
// Thread-safety: GUI thread (one writer of the file).
#pragma once

#include <string>

namespace orinthe {

inline constexpr const char* UserInfoFileName = "orderinfo.ini";
inline constexpr const char* UserInfoSection = "Registration Info";

struct TUserInfo {
    std::string First{}, Middle{}, Last{}, Addr1{}, Addr2{}, City{}, State{}, Zip{}, Country{},
        Phone{}, Email{};
    friend bool operator==(const TUserInfo&, const TUserInfo&) = default;
};

// Reads the details (a missing file or key gives empty text, "Country" gives "USA").
void ReadUserInfo(TUserInfo& info);
// Writes all eleven keys. Raises platform::EFileError when the file cannot be written; the old
// file then stays.
void WriteUserInfo(const TUserInfo& info);

}  // namespace orinthe
