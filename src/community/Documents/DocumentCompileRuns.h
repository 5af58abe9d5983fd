// Compiling a document for a window without holding up the GUI thread: the read-only question
// opens with the prompter's OpenQuestion, the compile (read, links, index and ".xrf" writes) runs
// on a worker thread under the busy box, and the window goes on with the result on the GUI
// thread. The steps are TCompilePlan's, the same ones CompileDocument runs in one go.
//
// Thread-safety: GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/Documents/DocCompiler.h"

class QObject;

namespace orinthe {

// Compiles the file (as CompileDocument, with no book reader) and gives done the result on the
// GUI thread: at once when there is nothing to compile (an error it raises goes to the caller),
// else after the question or the worker, through the command guard. Nothing waits in a loop of
// its own. When owner is freed before the end, done is dropped; a
// compile already running completes its files (each written whole, through a temporary file).
// Cancel on the question compiles and writes nothing (csDeclined).
void CompileDocumentLater(QObject* owner, const std::string& fileName, int32_t publisher,
                          int32_t book, std::function<void(const TCompileResult&)> done);

// "Indexing <short name>...", the busy box's text during the compile.
std::string CompilingMessage(const std::string& fileName);

}  // namespace orinthe
