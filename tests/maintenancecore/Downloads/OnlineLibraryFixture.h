// The online fixture with library and shared folders named in a registry file of its own, for
// the tests that download books and catalogue files into them.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/Settings/MorvaPaths.h"
#include "maintenancecore/Downloads/OnlineFixture.h"

namespace orinthe::test {

// 40 000 bytes that do not compress, different for each book: the text of a test package.
inline std::string PackageData(int pub, int book) {
    std::string data;
    uint32_t x = static_cast<uint32_t>(pub * 7919 + book);
    for (int i = 0; i < 40000; ++i) {
        x = x * 1103515245u + 12345u;
        data.push_back(static_cast<char>(x >> 24));
    }
    return data;
}

class OnlineLibraryFixture : public OnlineFixture {
  protected:
    void SetUp() override {
        OnlineFixture::SetUp();
        Env.Variables["ORINTHE_REGISTRY"] = Dir.Folder() + "registry.ini";
        ResetMorvaPaths();
        SetMorvaPath(cpLibrary, Dir.Folder() + "library");
        SetMorvaPath(cpShared, Dir.Folder() + "shared");
    }
    void TearDown() override {
        ResetMorvaPaths();
        OnlineFixture::TearDown();
    }
};

}  // namespace orinthe::test
