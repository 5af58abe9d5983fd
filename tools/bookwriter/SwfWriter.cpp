/*
 * Builds a small Flash movie as a string of bytes, from the bottom up: bits are packed into
 * records, records go into tags, and the tags follow a header that states the whole length.
 * WriteSwfMovie defines a shape for each rectangle, wraps it in a button when it has an address,
 * and places the result before the first frame is shown. Pixels become twips, twentieths of a
 * pixel, just before they are packed.
 */
#include "bookwriter/SwfWriter.h"

#include <algorithm>

namespace orinthe {

namespace {

constexpr int32_t kTwips = 20;

// Packs fields highest bit first with no gaps; FByte holds the FUsed bits not yet written out.
// Take fills the last byte with zero bits on the right and moves the buffer away, so it is called
// once, at the end.
class TBits {
  public:
    void Put(uint32_t value, int bits) {
        for (int i = bits - 1; i >= 0; --i) {
            FByte = static_cast<uint8_t>((FByte << 1) | ((value >> i) & 1));
            if (++FUsed == 8) Flush();
        }
    }
    void PutSigned(int32_t value, int bits) { Put(static_cast<uint32_t>(value), bits); }
    std::string Take() {
        if (FUsed > 0) {
            FByte = static_cast<uint8_t>(FByte << (8 - FUsed));
            Flush();
        }
        return std::move(FOut);
    }

  private:
    void Flush() {
        FOut += static_cast<char>(FByte);
        FByte = 0;
        FUsed = 0;
    }
    std::string FOut;
    uint8_t FByte = 0;
    int FUsed = 0;
};

// Bits a signed value needs.
int SignedBits(int32_t v) {
    // The sign bit is counted: 0 and -1 fit in 1 bit, 1 needs 2, and 320 needs 10 because 9 bits
    // stop at 255.
    int bits = 1;
    while (v < -(1 << (bits - 1)) || v >= (1 << (bits - 1))) ++bits;
    return bits;
}

std::string U16(uint32_t v) {
    return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
}
std::string U32(uint32_t v) {
    return U16(v & 0xFFFF) + U16(v >> 16);
}
std::string Rgb(uint32_t c) {
    return {static_cast<char>((c >> 16) & 0xFF), static_cast<char>((c >> 8) & 0xFF),
            static_cast<char>(c & 0xFF)};
}

std::string Rect(int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
    int bits = 1;
    for (int32_t v : {x0, x1, y0, y1}) bits = std::max(bits, SignedBits(v));
    TBits b;
    b.Put(static_cast<uint32_t>(bits), 5);
    for (int32_t v : {x0, x1, y0, y1}) b.PutSigned(v, bits);
    return b.Take();
}

std::string Tag(uint32_t code, const std::string& body) {
    // The length has 6 bits, and 63 is reserved to say that a 32-bit length follows. A body of 62
    // bytes thus has a 2-byte header, one of 63 bytes a 6-byte header.
    if (body.size() < 63) return U16((code << 6) | static_cast<uint32_t>(body.size())) + body;
    return U16((code << 6) | 0x3F) + U32(static_cast<uint32_t>(body.size())) + body;
}

std::string GetUrlAction(const std::string& url) {
    const std::string args = url + '\0' + std::string("") + '\0';
    return std::string(1, '\x83') + U16(static_cast<uint32_t>(args.size())) + args;
}

// DefineShape: one solid fill over the rectangle, drawn with four straight edges.
std::string Shape(uint16_t id, const TSwfRect& r) {
    const int32_t x = r.X * kTwips, y = r.Y * kTwips, w = r.Width * kTwips, h = r.Height * kTwips;
    std::string body = U16(id) + Rect(x, x + w, y, y + h);
    body += '\x01';                 // one fill style
    body += '\x00' + Rgb(r.Color);  // solid
    body += '\x00';                 // no line styles
    TBits b;
    b.Put(1, 4);  // fill bits
    b.Put(0, 4);  // line bits
    // Style change: move to (x, y), fill style 1.
    b.Put(0, 1);
    b.Put(0b00101, 5);
    const int moveBits = std::max(SignedBits(x), SignedBits(y));
    b.Put(static_cast<uint32_t>(moveBits), 5);
    b.PutSigned(x, moveBits);
    b.PutSigned(y, moveBits);
    b.Put(1, 1);
    // Edges: right, down, left, up (vertical and horizontal lines).
    const auto edge = [&](bool vertical, int32_t delta) {
        // The width is stored less 2 in a 4-bit field, so it must lie between 2 and 17. An edge
        // may therefore be at most 65535 twips long, which is 3276 whole pixels.
        const int bits = std::max(2, SignedBits(delta));
        b.Put(1, 1);  // edge
        b.Put(1, 1);  // straight
        b.Put(static_cast<uint32_t>(bits - 2), 4);
        b.Put(0, 1);  // not a general line
        b.Put(vertical ? 1 : 0, 1);
        b.PutSigned(delta, bits);
    };
    edge(false, w);
    edge(true, h);
    edge(false, -w);
    edge(true, -h);
    b.Put(0, 6);  // end of shape
    body += b.Take();
    return Tag(2, body);
}

std::string Button(uint16_t id, uint16_t shape, const std::string& url) {
    std::string records;
    records += '\x0F';  // up, over, down and hit states
    records += U16(shape) + U16(1);
    records += '\x00';  // identity matrix
    records += '\x00';  // no colour transform
    records += '\x00';  // end of records
    std::string actions = U16(0) + std::string("\x08\x00", 2) + GetUrlAction(url) + '\x00';
    // The offset to the actions is counted from its own first byte, hence the 2 added to the size
    // of the records.
    const std::string body =
        U16(id) + '\x00' + U16(static_cast<uint32_t>(2 + records.size())) + records + actions;
    return Tag(34, body);
}

std::string Place(uint16_t id, uint16_t depth) {
    return Tag(26, '\x02' + U16(depth) + U16(id));
}

}  // namespace

std::string WriteSwfMovie(const TSwfMovieDesc& movie) {
    std::string tags = Tag(9, Rgb(movie.Background));
    uint16_t next = 1, depth = 1;
    for (const TSwfRect& r : movie.Rects) {
        const uint16_t shape = next++;
        tags += Shape(shape, r);
        if (r.Url.empty()) {
            tags += Place(shape, depth++);
        } else {
            // A button takes a second id. Its shape is defined but not placed, since the button
            // draws it.
            const uint16_t button = next++;
            tags += Button(button, shape, r.Url);
            tags += Place(button, depth++);
        }
    }
    std::string actions;
    for (const std::string& url : movie.StartUrls) actions += GetUrlAction(url);
    const int frames = movie.Loop ? 2 : 1;
    // The second frame places nothing: what the first one placed stays on the stage, and only the
    // actions are repeated.
    for (int frame = 0; frame < frames; ++frame) {
        if (!actions.empty()) tags += Tag(12, actions + '\x00');
        tags += Tag(1, {});  // show the frame
    }
    tags += Tag(0, {});  // end
    const std::string header = Rect(0, movie.Width * kTwips, 0, movie.Height * kTwips) +
                               U16(12 << 8) /* 12 frames a second */ +
                               U16(static_cast<uint32_t>(frames));
    const std::string body = header + tags;
    return "FWS" + std::string(1, '\x06') + U32(static_cast<uint32_t>(8 + body.size())) + body;
}

}  // namespace orinthe
