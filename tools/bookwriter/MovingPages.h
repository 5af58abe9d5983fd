// Book pages that move by themselves without a script, for the benchmark of idle book windows
// and for walks by hand: a 1 ms CSS animation, 200 fast marquees and an animated SVG filter over
// the text, beside a still page of the same text.
//
// Pure functions; safe from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bookwriter/BookWriter.h"

namespace orinthe {

struct TMovingPage {
    std::string Name;
    // Markup for the page's head (its style sheet) and its body.
    std::string Head;
    std::string Body;
};

// The still page first, then the three that move.
std::vector<TMovingPage> MovingPages();

// A UTF-8 literature book of the pages, one section each, each a contents entry of its name.
TBookDesc MovingPagesBook(int32_t pub, int32_t book, const std::string& title,
                          const std::vector<TMovingPage>& pages);

}  // namespace orinthe
