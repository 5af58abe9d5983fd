// The encoded upload file of a document: the file's size as 4 bytes little-endian, then the file
// as one zlib stream (default level), the whole Base64-encoded (RFC 4648, standard alphabet, "="
// filler, no line breaks), 510 input bytes (680 characters) at a time.
//
// Thread-safety: pure functions and file access; safe from any thread.
#pragma once

#include <string>
#include <string_view>

namespace orinthe {

// The input block of the encoder; a multiple of 3, so blocks join without filler.
inline constexpr size_t EncoderBlockSize = 510;

std::string Base64Encode(std::string_view bytes);
// Raises EInternalException for a character outside the alphabet or a bad length.
std::string Base64Decode(std::string_view text);

// Writes the encoded form of the file into a new temporary file ("or3" prefix, in the temporary
// folder) and returns its name; the caller deletes it. Raises platform::EFileError or
// EInternalException (a file above 4 GB, a compression failure); no temporary file is left
// then.
std::string EncodeDocument(const std::string& fileName);

// The encoded form of a document in a temporary file that is deleted with the object, on every
// path out of the upload.
class TEncodedDocument {
  public:
    explicit TEncodedDocument(const std::string& documentFile)
        : FFileName(EncodeDocument(documentFile)) {}
    ~TEncodedDocument();
    TEncodedDocument(const TEncodedDocument&) = delete;
    TEncodedDocument& operator=(const TEncodedDocument&) = delete;
    const std::string& FileName() const { return FFileName; }

  private:
    std::string FFileName;
};

// The reverse of the encoding, for checks: the document's bytes. Raises EInternalException for
// text that is no encoded document.
std::string DecodeDocument(std::string_view encoded);

}  // namespace orinthe
