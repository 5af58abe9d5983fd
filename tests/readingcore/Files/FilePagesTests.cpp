/*
 * Checks how a file opened in a reading frame is sorted into picture, HTML, page or refused, and
 * how a picture is wrapped in a page made from a template. The page refers to the picture by its
 * bare encoded name, so the folder is left to be supplied separately. Captions and content links
 * are checked together, since the caption travels inside the link as a parameter.
 */
#include "reading/Files/Core/FilePages.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/Files.h"
#include "shell/Content/Core/ContentLinks.h"

namespace orinthe {
namespace {

// The extension is taken from the file name and not from the whole path, so /p.png/readme is
// refused, as is /p/png, which has no dot. Names with an unlisted or absent extension are refused
// too.
TEST(FilePages, ClassifiesByTheExtensionWithoutCase) {
    const std::pair<const char*, TFileShow> cases[] = {
        {"/p/map.PNG", TFileShow::fsPicture},    {"/p/a.gif", TFileShow::fsPicture},
        {"/p/a.Jpeg", TFileShow::fsPicture},     {"/p/a.jpg", TFileShow::fsPicture},
        {"/p/a.bmp", TFileShow::fsPicture},      {"/p/study.HTM", TFileShow::fsHtml},
        {"/p/study.html", TFileShow::fsHtml},    {"/p/read.txt", TFileShow::fsPage},
        {"/p/a.svg", TFileShow::fsPage},         {"/p/setup.exe", TFileShow::fsRefused},
        {"/p/book.zip", TFileShow::fsRefused},   {"/p/png", TFileShow::fsRefused},
        {"/p.png/readme", TFileShow::fsRefused}, {"", TFileShow::fsRefused},
    };
    for (const auto& [name, show] : cases) EXPECT_EQ(ClassifyFile(name), show) << name;
    EXPECT_TRUE(IsPictureFile("X.PNG"));
    EXPECT_TRUE(IsHtmlFile("x.Html"));
}

// Just the first %s is filled in. The second one and the 100% of the style stay as they are, which
// a printf-style format would not allow. Non-ASCII letters are encoded byte by byte as UTF-8: the
// two bytes C3 A9 become %C3%A9.
TEST(FilePages, ThePicturePageNamesThePictureOnlyAsAnEncodedAddress) {
    const std::string tmpl = "<style>img{width:100%}</style><img src=\"%s\"> %s";
    struct Case {
        const char* file;
        const char* page;
    } cases[] = {
        {"/home/u/Maps/Jerusalem.PNG",
         "<style>img{width:100%}</style><img src=\"Jerusalem.PNG\"> %s"},
        {"/home/u/a b#1?.gif", "<style>img{width:100%}</style><img src=\"a%20b%231%3F.gif\"> %s"},
        // A quote or "<" adds no markup: only the template's own remain.
        {"/tmp/x\" onerror=\"alert(1)<script>.png",
         "<style>img{width:100%}</style><img "
         "src=\"x%22%20onerror%3D%22alert%281%29%3Cscript%3E.png\"> %s"},
        {"/tmp/\xC3\xA9t\xC3\xA9.jpg",
         "<style>img{width:100%}</style><img src=\"%C3%A9t%C3%A9.jpg\"> %s"},
    };
    for (const Case& c : cases) EXPECT_EQ(MakePicturePage(tmpl, c.file), c.page) << c.file;
    EXPECT_EQ(MakePicturePage("no place", "/a.png"), "no place");
}

// An empty caption has two fallbacks: PictureCaption gives the image caption, while
// FileFrameCaption gives the full path. A picture's link is made with the first, so reading it
// back yields caption=Image and not an empty parameter.
TEST(FilePages, APictureWithoutACaptionIsAnImageAndItsLinkSaysSo) {
    EXPECT_EQ(PictureCaption(""), kImageCaption);
    EXPECT_EQ(PictureCaption("Map"), "Map");
    EXPECT_EQ(FileFrameCaption("", "/p/a.html"), "/p/a.html");
    EXPECT_EQ(FileFrameCaption("Image", "/p/a.png"), "Image");
    const std::string link = GetFileContentURL("/p/a.png", PictureCaption(""));
    EXPECT_EQ(link, "FILE:/p/a.png?caption=Image");
    const TFileContent back = ReadFileContentBody(ParseContentURL(link).Text);
    EXPECT_EQ(back.FileName, "/p/a.png");
    EXPECT_EQ(back.Params, TParamLines{"caption=Image"});
}

TEST(FilePages, FolderAndNameParts) {
    // The folder keeps its trailing slash, so joining the two parts gives the path back. A bare
    // name has an empty folder.
    EXPECT_EQ(platform::FolderOf("/a/b/c.png"), "/a/b/");
    EXPECT_EQ(FileNamePart("/a/b/c.png"), "c.png");
    EXPECT_EQ(platform::FolderOf("c.png"), "");
    EXPECT_EQ(FileNamePart("c.png"), "c.png");
}

#ifdef ORINTHE_SOURCE_DATA_DIR
TEST(FilePages, TheShippedTemplateHasOnePlaceForThePicture) {
    std::ifstream in(std::string(ORINTHE_SOURCE_DATA_DIR) + kImageTemplateFile);
    // Stops here if the template can't be opened, so that an empty page is not blamed on the
    // template's content.
    ASSERT_TRUE(in);
    std::stringstream text;
    text << in.rdbuf();
    const std::string page = MakePicturePage(text.str(), "/p/a.png");
    EXPECT_NE(page.find("src=\"a.png\""), std::string::npos);
    // MakePicturePage fills one place, so a %s left over would mean that the template has a
    // second.
    EXPECT_EQ(page.find("%s"), std::string::npos);
}
#endif

}  // namespace
}  // namespace orinthe
