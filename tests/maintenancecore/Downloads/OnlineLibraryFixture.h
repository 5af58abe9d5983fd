// The online fixture with library and shared folders named in a registry file of its own, for
// the tests that download books and catalogue files into them.
#pragma once

#include "foundation/Settings/MorvaPaths.h"
#include "maintenancecore/Downloads/OnlineFixture.h"

namespace orinthe::test {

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
