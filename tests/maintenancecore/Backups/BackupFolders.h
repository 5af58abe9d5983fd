// A program folder, a user folder and a registry file of a test's own, for the backup and
// restore tests of both test programs.
#pragma once

#include <gtest/gtest.h>

#include "foundation/Settings/MorvaPaths.h"
#include "platform/Environment.h"
#include "support/TempDir.h"

namespace orinthe::test {

class BackupFoldersTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Env.Variables["ORINTHE_USER_HOME"] = Dir.Folder() + "user/";
        Env.Variables["ORINTHE_HOME"] = Dir.Folder() + "program/";
        Env.Variables["ORINTHE_REGISTRY"] = Dir.Folder() + "registry.ini";
        Env.Home = Dir.Folder() + "home";
        Env.Variables["XDG_CONFIG_HOME"] = Dir.Folder() + "config";
        ResetMorvaPaths();
    }
    void TearDown() override { ResetMorvaPaths(); }

    TTempDir Dir;
    platform::TFakeEnvironment Env;
    platform::TScopedEnvironment Scoped{Env};
};

}  // namespace orinthe::test
