/*
 * Checks which folder belongs to each origin number, and the small text file that records the
 * program and its parameters for a restart. The text is first tested on its own, then as written
 * to disk with a fake executable path and command line.
 */
#include "engine/Library/PathSuppliers.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/LibraryFixtures.h"
#include "foundation/Settings/CommandLines.h"
#include "platform/Files.h"

namespace orinthe {
namespace {

TEST(PathSupplierTest, FolderOfEachOrigin) {
    test::TLibraryFixture f;
    // Takes no arguments, so the fixture has to be set up first for its folders to be found.
    const std::shared_ptr<IPathSupplier> supplier = CreatePathSupplier();
    EXPECT_EQ(supplier->GetPath(0), f.Lib);
    EXPECT_EQ(supplier->GetPath(1), f.Docs);
    EXPECT_EQ(supplier->GetPath(2), f.Downloads);
    EXPECT_EQ(supplier->GetPath(3), f.Docs);
    // Numbers outside 0 to 3 give an empty path, not an exception.
    EXPECT_EQ(supplier->GetPath(4), "");
    EXPECT_EQ(supplier->GetPath(-1), "");

    TLibraryManager manager(supplier);
    EXPECT_EQ(manager.Folders(), f.Folders());
}

TEST(RestartFileTest, ProgramAndParameters) {
    // Without parameters there is no Params line at all.
    EXPECT_EQ(RestartFileText("/opt/orinthe/orinthe", {}), "Program=/opt/orinthe/orinthe\n");
    EXPECT_EQ(RestartFileText("/p", {"-restart+", "open=/a b.html"}),
              "Program=/p\nParams=-restart+ open=/a b.html\n");
    // A line break in a parameter cannot add a line.
    EXPECT_EQ(RestartFileText("/p", {"x\nProgram=/evil"}), "Program=/p\nParams=x Program=/evil\n");
}

TEST(RestartFileTest, WritesIntoTheNamedFolder) {
    test::TTempDir dir;
    platform::TFakeEnvironment env;
    env.Executable = "/opt/orinthe/orinthe";
    platform::TScopedEnvironment scoped(env);

    {
        // Stands in for the command line of the test program until the block ends.
        TScopedCommandLine params({});
        const std::string file = WriteRestartFile(dir.Path().string());
        EXPECT_EQ(file, dir.Folder() + "ORINTHE.restart");
        EXPECT_EQ(dir.Read("ORINTHE.restart"), "Program=/opt/orinthe/orinthe\n");
    }
    {
        TScopedCommandLine params({"-brand=x", "read"});
        WriteRestartFile(dir.Folder());
        EXPECT_EQ(dir.Read("ORINTHE.restart"),
                  "Program=/opt/orinthe/orinthe\nParams=-brand=x read\n");
    }
    EXPECT_EQ(WriteRestartFile(""), "");
    // A missing folder is not created.
    EXPECT_THROW(WriteRestartFile(dir.Folder() + "missing/"), platform::EFileError);
}

}  // namespace
}  // namespace orinthe
