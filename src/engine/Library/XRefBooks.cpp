/*
 * Writes and reads collection records field by field and guards the list that holds them, whose
 * indexes are checked and whose items are never null.
 */
#include "engine/Library/XRefBooks.h"

#include "engine/Library/LibraryStreams.h"
#include "foundation/Containers/GlobalTypes.h"
#include "foundation/GlobalUtils.h"

namespace orinthe {

void TXRefBook::SaveToStream(std::ostream& stream) const {
    WriteStreamInt32(stream, BookID.Pub);
    WriteStreamInt32(stream, BookID.Book);
    WriteStreamString(stream, Books);
    WriteStreamString(stream, FileName);
    WriteStreamString(stream, Title);
}

void TXRefBook::LoadFromStream(std::istream& stream) {
    // Nothing in the record marks its fields, so they must be read in exactly the order
    // SaveToStream writes them. An error part way leaves the fields already read in the object.
    BookID.Pub = ReadStreamInt32(stream);
    BookID.Book = ReadStreamInt32(stream);
    Books = ReadStreamString(stream);
    FileName = ReadStreamString(stream);
    Title = ReadStreamString(stream);
}

const TXRefBookPtr& TXRefBookList::GetXRefBook(int32_t i) const {
    if (i < 0 || i >= Count())
        throw EInternalException("XRefBooks: list index out of bounds (" + std::to_string(i) + ")");
    return FItems[static_cast<size_t>(i)];
}

int32_t TXRefBookList::Add(TXRefBookPtr book) {
    if (!book) throw EInternalException("XRefBooks: a null book cannot be listed");
    FItems.push_back(std::move(book));
    return Count() - 1;
}

}  // namespace orinthe
