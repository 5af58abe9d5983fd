#include "ui/BrowserEncoding.h"

#include <gtest/gtest.h>

#include <string>

namespace orinthe {
namespace {

TEST(DeclaredCharset, FindsTheMetaAsTheBrowserPrescanDoes) {
    struct {
        std::string html;
        const char* charset;
    } cases[] = {
        {"<html><head><meta charset=\"windows-1252\">", "windows-1252"},
        {"<META CHARSET=' UTF-8 '>", "utf-8"},
        {"<meta charset=koi8-r>", "koi8-r"},
        {"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">",
         "iso-8859-1"},
        {"<meta content='text/html;charset=\"windows-1251\"' http-equiv=content-type>",
         "windows-1251"},
        // A content charset counts only with the http-equiv pragma.
        {"<meta content=\"text/html; charset=windows-1252\">", ""},
        // Comments, quoted '>' in other tags and metas inside comments are stepped over.
        {"<!-- <meta charset=\"koi8-r\"> --><meta charset=\"utf-8\">", "utf-8"},
        {"<div title=\"a > <meta charset=koi8-r>\"><meta charset=windows-1252>", "windows-1252"},
        {"<metadata charset=\"koi8-r\"><meta charset=utf-8>", "utf-8"},
        // The first charset attribute wins.
        {"<meta charset=\"windows-1252\" charset=\"utf-8\">", "windows-1252"},
        {"<p>no declaration</p>", ""},
        {std::string(kCharsetScanLimit, ' ') + "<meta charset=\"windows-1252\">", ""},
        {"<!-- never closed <meta charset=utf-8>", ""},
        // The dashes that open a comment may close it too.
        {"<!--><meta charset=\"koi8-r\"><!-- --> ", "koi8-r"},
        {"<!---><meta charset=windows-1252>", "windows-1252"},
        {"<!----><meta charset=utf-8>", "utf-8"},
        {"<meta charset=\"utf-8", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(DeclaredCharset(c.html), c.charset) << c.html;
}

TEST(DeclaredCharset, StaysLinearOnHostileInput) {
    // A megabyte on one line with tags that never close: only the head is looked at.
    const std::string hostile =
        "<meta " + std::string(1'000'000, 'a') + "<!--" + std::string(1'000'000, '<');
    EXPECT_EQ(DeclaredCharset(hostile), "");
    EXPECT_EQ(DocumentToUtf8(hostile).size(), hostile.size());
}

TEST(DocumentToUtf8, ByMarkThenDeclarationThenValidity) {
    const std::string e = "\xC3\xA9";                       // é
    const std::string quotes = "\xE2\x80\x9C\xE2\x80\x9D";  // curly double quotes
    struct {
        const char* name;
        std::string bytes;
        std::string text;
    } cases[] = {
        {"1252 declared", "<meta charset=\"windows-1252\">caf\xE9 \x93q\x94",
         "<meta charset=\"windows-1252\">caf" + e + " " +
             "\xE2\x80\x9C"
             "q"
             "\xE2\x80\x9D"},
        {"latin-1 label reads as 1252", "<meta charset=iso-8859-1>\x80",
         "<meta charset=iso-8859-1>\xE2\x82\xAC"},
        {"1252 undeclared", "caf\xE9 \x93\x94", "caf" + e + " " + quotes},
        {"UTF-8 undeclared", "caf" + e, "caf" + e},
        {"UTF-8 with a mark",
         "\xEF\xBB\xBF"
         "caf" +
             e,
         "caf" + e},
        // The mark wins over the declaration.
        {"mark over declaration", "\xEF\xBB\xBF<meta charset=windows-1252>" + e,
         "<meta charset=windows-1252>" + e},
        {"UTF-16LE mark",
         std::string("\xFF\xFE"
                     "c\0\xE9\0",
                     6),
         "c" + e},
        {"UTF-16BE mark", std::string("\xFE\xFF\0c\0\xE9", 6), "c" + e},
        // A META may not declare UTF-16: it means UTF-8.
        {"UTF-16 declared", "<meta charset=utf-16>" + e, "<meta charset=utf-16>" + e},
        {"other code page", "<meta charset=windows-1251>\xC0",
         "<meta charset=windows-1251>\xD0\x90"},
        {"unknown label", "<meta charset=no-such-thing>caf\xE9",
         "<meta charset=no-such-thing>caf" + e},
        // Declared UTF-8 keeps to it: a bad byte is a replacement character.
        {"UTF-8 declared, bad byte", "<meta charset=utf-8>\xE9",
         "<meta charset=utf-8>\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) EXPECT_EQ(DocumentToUtf8(c.bytes), c.text) << c.name;
}

}  // namespace
}  // namespace orinthe
