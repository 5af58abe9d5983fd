/*
 * Walks a reference from book to chapter to verse; the parts that are still zero tell the level.
 * ChooseCell and BackUp work out the next reference and hand it to SetReference, which rebuilds
 * the display text and, through RebuildCells, the cell texts and sizes. Cells fill the grid column
 * by column, an order that CellRect, CellAt and MoveCell share. ChapterImplied_ records that
 * RebuildCells chose a sole chapter itself, so that BackUp can skip the chapter grid.
 */
#include "shell/Controls/Core/DrillDownModels.h"

#include <algorithm>
#include <utility>

#include "foundation/Scripture/BibleRefs.h"
#include "foundation/Scripture/BibleUtils.h"

namespace orinthe {

namespace {

constexpr int32_t kBibleBooks = 66;

// Packs book, chapter and verse into one number: 43, 3, 16 gives 0x2B0310. Chapter and verse must
// stay below 256, or they run into the part above.
TVerseRef MakeRef(int32_t Book, int32_t Chapter, int32_t Verse) {
    return (static_cast<TVerseRef>(Book) << 16) | (static_cast<TVerseRef>(Chapter) << 8) |
           static_cast<TVerseRef>(Verse);
}

}  // namespace

TDrillDownModel::TDrillDownModel(TDrillDownMetrics Metrics) : Metrics_(std::move(Metrics)) {
    SetReference(0);
}

void TDrillDownModel::SetListManager(std::shared_ptr<IListManager> Manager) {
    Manager_ = std::move(Manager);
}

void TDrillDownModel::SetMetrics(TDrillDownMetrics Metrics) {
    Metrics_ = std::move(Metrics);
    RebuildCells();
}

TDrillDownState TDrillDownModel::State() const {
    if (VerseRefBook(Reference_) == 0) return TDrillDownState::dsBooks;
    if (VerseRefChapter(Reference_) == 0) return TDrillDownState::dsChapters;
    if (VerseRefVerse(Reference_) == 0) return TDrillDownState::dsVerses;
    return TDrillDownState::dsComplete;
}

void TDrillDownModel::SetReference(TVerseRef Ref) {
    Reference_ = Ref;
    // Cleared for each new reference; callers that stay within the same chapter put it back
    // afterwards.
    ChapterImplied_ = false;
    const int32_t book = VerseRefBook(Ref);
    DisplayText_.clear();
    if (book != 0) {
        DisplayText_ = GetBibleName(book, 0);
        if (VerseRefChapter(Ref) != 0) {
            DisplayText_ += " " + std::to_string(VerseRefChapter(Ref));
            if (VerseRefVerse(Ref) != 0) DisplayText_ += ":" + std::to_string(VerseRefVerse(Ref));
        }
    }
    // Runs after the text is built, so a chapter implied here is not in DisplayText_: a
    // one-chapter book shows just its name above the verses.
    RebuildCells();
}

std::string TDrillDownModel::BackUpText() const {
    return VerseRefBook(Reference_) != 0 ? "<< Back" : "Close";
}

void TDrillDownModel::RebuildCells() {
    Cells_.clear();
    const auto textWidth = [this](const std::string& s) {
        return Metrics_.TextWidth ? Metrics_.TextWidth(s) : 0;
    };
    int32_t width = 0;
    const int32_t book = VerseRefBook(Reference_);
    if (book == 0) {
        if (Manager_) {
            Manager_->SetNameStyle(0);
            Manager_->SetFilter("*");
            const int32_t n = Manager_->GetCount();
            for (int32_t i = 0; i < n; ++i) Cells_.push_back(Manager_->GetItem(i));
        } else {
            for (int32_t b = 1; b <= kBibleBooks; ++b) Cells_.push_back(GetBibleName(b, 1));
        }
    } else {
        if (VerseRefChapter(Reference_) == 0) {
            const int32_t n = ChapterCount(book);
            if (n == 1) {
                // Changes the reference during the rebuild, so the next test finds a chapter and
                // the verse cells are filled in the same pass.
                Reference_ = MakeRef(book, 1, 0);
                ChapterImplied_ = true;
            } else {
                for (int32_t c = 1; c <= n; ++c) Cells_.push_back(std::to_string(c));
            }
        }
        if (VerseRefChapter(Reference_) != 0) {
            const int32_t n = VerseCount(book, VerseRefChapter(Reference_));
            for (int32_t v = 1; v <= n; ++v) Cells_.push_back(":" + std::to_string(v));
        }
        width = textWidth("000");
    }
    // The widest text of the grid: ":176" is wider than "000".
    for (const auto& c : Cells_) width = std::max(width, textWidth(c));
    // Widths below 20 give 24, as does a missing width function; a width of 30 gives 34.
    CellWidth_ = width < 20 ? 24 : width + 4;
    CellHeight_ = Metrics_.TextHeight + 2;
}

// Rounds up: 66 cells take 7 columns, the last one holding 6.
int32_t TDrillDownModel::Columns() const {
    const auto n = static_cast<int32_t>(Cells_.size());
    return n / RowsPerColumn + (n % RowsPerColumn != 0 ? 1 : 0);
}

int32_t TDrillDownModel::BoxWidth() const {
    return std::max(MinBoxWidth, Columns() * CellWidth_);
}

// Cell 23 lies in column 2, row 3; with cells of 24 by 15 its left is 48 and its top 45.
TRect TDrillDownModel::CellRect(int32_t Index) const {
    const int32_t left = (Index / RowsPerColumn) * CellWidth_;
    const int32_t top = (Index % RowsPerColumn) * CellHeight_;
    return TRect{left, top, left + CellWidth_, top + CellHeight_};
}

int32_t TDrillDownModel::CellAt(int32_t X, int32_t Y) const {
    if (X < 0 || Y < 0 || CellWidth_ <= 0 || CellHeight_ <= 0) return -1;
    // Without this check a point below the tenth row would count as a cell of the next column.
    if (Y >= RowsPerColumn * CellHeight_) return -1;
    // The inverse of CellRect: with cells of 24 by 15, (50, 47) is row 3 of column 2, cell 23. 64
    // bits keep a large X from overflowing.
    const int64_t i = Y / CellHeight_ + int64_t{RowsPerColumn} * (X / CellWidth_);
    return i < static_cast<int64_t>(Cells_.size()) ? static_cast<int32_t>(i) : -1;
}

int32_t TDrillDownModel::MoveCell(int32_t From, TCellMove Move) const {
    const auto n = static_cast<int32_t>(Cells_.size());
    if (n == 0) return -1;
    if (From < 0 || From >= n) return 0;
    switch (Move) {
        case TCellMove::cmUp:
            return From > 0 ? From - 1 : From;
        case TCellMove::cmDown:
            return From < n - 1 ? From + 1 : From;
        case TCellMove::cmLeft:
            return From >= RowsPerColumn ? From - RowsPerColumn : From;
        case TCellMove::cmRight:
            // With 25 cells, a step right from 18 aims at 28 and ends on 24, the last cell.
            return From / RowsPerColumn < Columns() - 1 ? std::min(From + RowsPerColumn, n - 1)
                                                        : From;
    }
    return From;
}

bool TDrillDownModel::ChooseCell(int32_t Index) {
    if (Index < 0 || Index >= static_cast<int32_t>(Cells_.size())) return false;
    const int32_t book = VerseRefBook(Reference_);
    const int32_t chapter = VerseRefChapter(Reference_);
    if (book == 0) {
        // The list manager decides which books are listed and in what order, so the book is read
        // from the cell's text, not from Index.
        const int32_t chosen = VerseRefBook(ParseVerseRef(Cells_[static_cast<size_t>(Index)]));
        if (chosen == 0) return false;
        SetReference(MakeRef(chosen, 0, 0));
    } else if (chapter != 0) {
        // SetReference clears the flag, and RebuildCells will not set it again while the chapter
        // is given, so it is carried over.
        const bool implied = ChapterImplied_;
        SetReference(MakeRef(book, chapter, Index + 1));
        ChapterImplied_ = implied;
    } else {
        SetReference(MakeRef(book, Index + 1, 0));
    }
    return true;
}

// Clears the verse first, then the chapter, then the book, one part a call.
bool TDrillDownModel::BackUp() {
    const int32_t book = VerseRefBook(Reference_);
    if (book == 0) return false;
    const int32_t chapter = VerseRefChapter(Reference_);
    if (VerseRefVerse(Reference_) != 0) {
        const bool implied = ChapterImplied_;
        SetReference(MakeRef(book, chapter, 0));
        ChapterImplied_ = implied || ChapterImplied_;
    } else if (chapter != 0 && !ChapterImplied_) {
        // An implied chapter is not cleared alone: RebuildCells would choose it again at once and
        // the user could never get back to the books.
        SetReference(MakeRef(book, 0, 0));
    } else {
        SetReference(0);
    }
    return true;
}

std::string TDrillDownModel::EnterText() const {
    const int32_t book = VerseRefBook(Reference_);
    if (book == 0) return {};
    // Works on copies, so Reference_ keeps its zero parts: book 43 with chapter 3 and no verse
    // gives the text of 43, 3, 1.
    const int32_t chapter = std::max(VerseRefChapter(Reference_), 1);
    const int32_t verse = std::max(VerseRefVerse(Reference_), 1);
    return VerseRefToText(MakeRef(book, chapter, verse), 1, false);
}

}  // namespace orinthe
