// A tiny writer of Flash movies (uncompressed SWF, version 6) for the atlas tests and the sample
// atlas: one frame (or two alike, looping) with a background, filled rectangles, rectangles that are buttons asking for
// an address when clicked, and addresses the frame asks for as it starts (getURL).
//
// Pure functions; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orinthe {

struct TSwfRect {
    int32_t X = 0, Y = 0, Width = 0, Height = 0;  // pixels
    uint32_t Color = 0;                           // 0xRRGGBB
    std::string Url;                              // a button's address; empty for a plain shape
};

struct TSwfMovieDesc {
    int32_t Width = 550, Height = 400;  // pixels
    uint32_t Background = 0xFFFFFF;
    std::vector<TSwfRect> Rects;
    // Asked for, in order, when the frame starts.
    std::vector<std::string> StartUrls;
    // A second frame repeats the first, so the movie loops and asks for StartUrls again and again.
    bool Loop = false;
};

// The movie's bytes.
std::string WriteSwfMovie(const TSwfMovieDesc& movie);

}  // namespace orinthe
