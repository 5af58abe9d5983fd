// The word index of a written book: every unit of the book's text blocks is one text position,
// scanned from just behind its anchor with the word scanner, and every word it reports goes into
// the engine's own index writer (engine/Index/IDXTypes.h). The scanner runs with the options the
// book reader derives from the book's header, so the index numbers words as the reader's hit markup
// does. Books whose writer version is below 3.5.0.0 get their word table in byte order, as the
// index reader expects of such files.
//
// Pure functions apart from WriteBookIndex; safe from any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "bookwriter/BookWriter.h"
#include "engine/Index/IDXTypes.h"
#include "foundation/Text/ParseUtils.h"

namespace orinthe {

// The word-scanner options of a book with this 22-byte header, option byte 0 (Strong's tags take
// the number of the word before them; set for Bibles) given: apostrophes are not word characters (a
// writer version below 3.0.5.0 lets the reader ask the index for an "'" entry, and a scan with this
// option never makes one), UTF-8 text by the header's rule, the newer format from writer versions
// above 3.8.4.62.
TWordScanOptions BookScanOptions(std::span<const uint8_t> header, uint8_t firstByte = 0);

// The index of the book, its header the first kBookFileHeaderSize bytes of Files.Dat (built
// from the same book). Units marked Title are indexed as title text. Raises EIndexWriteError for
// text the index cannot code.
std::unique_ptr<TTextIndexCollection> BuildIndexCollection(const TBookDesc& book,
                                                           const TBookFiles& files);
// The bytes of the book's ".idx" file.
std::string BuildIndexFileBytes(const TBookDesc& book, const TBookFiles& files);
// Writes the ".idx" file beside FileName (its extension replaced) through a temporary file and
// a rename; returns its name. Raises platform::EFileError and what BuildIndexCollection raises.
std::string WriteBookIndex(const TBookDesc& book, const TBookFiles& files,
                           const std::string& fileName);

}  // namespace orinthe
