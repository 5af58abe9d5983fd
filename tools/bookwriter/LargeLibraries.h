// A large library for the benchmarks: many books in one library folder, a few of them Bibles of
// whole length (every verse of the 66 books, made-up text as long as a real Bible's, with "lord"
// about as often as in the KJV), the others small books of a few paragraphs. Each book is a
// folder of its own with its properties file, text, map and word index; the books fall into
// categories, some of them two levels deep, and into a few authors.
//
// Pure functions apart from WriteLargeLibrary; safe from any thread.
#pragma once

#include <cstdint>
#include <string>

#include "bookwriter/BookWriter.h"

namespace orinthe {

struct TLargeLibraryDesc {
    int32_t Books = 1000;
    // How many of the books are whole Bibles (the first ones).
    int32_t Bibles = 50;
    int32_t Categories = 12;
};

// A whole Bible of made-up text, the same words for the same seed.
TBookDesc MadeUpBible(int32_t pub, int32_t book, uint32_t seed);

// Writes the books into folder (created when missing), book i in "book<i>/". Returns the number
// of books written.
int32_t WriteLargeLibrary(const std::string& folder, const TLargeLibraryDesc& desc);

}  // namespace orinthe
