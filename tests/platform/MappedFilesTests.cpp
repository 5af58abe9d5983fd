#include "platform/MappedFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "support/TempDir.h"

namespace orinthe::platform {
namespace {

std::string Bytes(const IMappedFile& file) {
    return {reinterpret_cast<const char*>(file.Data()), file.Size()};
}

TEST(MappedFiles, MapsTheWholeFileAndOutlivesItsName) {
    test::TTempDir dir;
    const std::string path = dir.Write("a.dat", std::string("ab\0cd", 5));
    const auto file = SystemFileMapper().MapReadOnly(path);
    std::filesystem::remove(path);
    EXPECT_EQ(Bytes(*file), std::string("ab\0cd", 5));
}

TEST(MappedFiles, AnEmptyFileIsAnEmptyMapping) {
    test::TTempDir dir;
    const auto file = SystemFileMapper().MapReadOnly(dir.Write("empty.dat", ""));
    EXPECT_EQ(file->Size(), 0u);
    EXPECT_EQ(file->Data(), nullptr);
}

TEST(MappedFiles, FailuresCarryThePathAndErrno) {
    test::TTempDir dir;
    struct TCase {
        std::string Path;
        int Code;
    };
    for (const TCase& c :
         {TCase{dir.Folder() + "missing.dat", ENOENT}, TCase{dir.Folder(), EISDIR}}) {
        try {
            SystemFileMapper().MapReadOnly(c.Path);
            ADD_FAILURE() << "no error for " << c.Path;
        } catch (const EFileError& e) {
            EXPECT_EQ(e.Path(), c.Path);
            EXPECT_EQ(e.Code(), c.Code);
        }
    }
    EXPECT_EQ(SystemErrorText(0), "Unspecified error");
    EXPECT_EQ(SystemErrorText(ENOENT), "No such file or directory");
}

TEST(MappedFiles, MemoryMappingsServeTheirBytes) {
    EXPECT_EQ(Bytes(*MakeMemoryMapping("xyz")), "xyz");
    EXPECT_EQ(MakeMemoryMapping("")->Data(), nullptr);
}

}  // namespace
}  // namespace orinthe::platform
