// artc: turns the pixel maps in src/art/*.txt into the 16-colour BMP and ICO files the game embeds.
//
// A pixel map is plain text so that the art can be reviewed and edited in any editor and a diff
// shows which pixels changed:
//
//   # a comment               (ignored, as are blank lines)
//   legend y 11 yellow        (character 'y' is palette index 11; the rest of the line is a note)
//   legend . transparent      (icons only: mask bit 1, colour index 0)
//   frame 0 standing          (starts a frame; the rest of the line is its description)
//   ....yyyy....              (one row of pixels, exactly as wide as the picture)
//
// Usage:
//   artc bmp <out.bmp> <frames> <in.txt>    frames of 32x32 stacked top to bottom
//   artc strip <out.bmp> <in.txt>           four reel cells, plus a copy of the first to wrap
//   artc ico <out.ico> <in32.txt> <in16.txt>
//
// Only the standard library is used: the converter runs on the build host before Qt is involved.

#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The standard 16-colour palette in its usual index order, as (R, G, B).
constexpr std::array<std::array<std::uint8_t, 3>, 16> kPalette{{
    {0x00, 0x00, 0x00},
    {0x80, 0x00, 0x00},
    {0x00, 0x80, 0x00},
    {0x80, 0x80, 0x00},
    {0x00, 0x00, 0x80},
    {0x80, 0x00, 0x80},
    {0x00, 0x80, 0x80},
    {0xC0, 0xC0, 0xC0},
    {0x80, 0x80, 0x80},
    {0xFF, 0x00, 0x00},
    {0x00, 0xFF, 0x00},
    {0xFF, 0xFF, 0x00},
    {0x00, 0x00, 0xFF},
    {0xFF, 0x00, 0xFF},
    {0x00, 0xFF, 0xFF},
    {0xFF, 0xFF, 0xFF},
}};

constexpr int kTransparent = -1;
constexpr int kCell = 32;

struct Frame {
    std::string description;
    std::vector<std::vector<int>> rows;  // palette index or kTransparent per pixel
};

struct PixelMap {
    std::string path;
    std::vector<Frame> frames;
};

[[noreturn]] void fail(const std::string& where, const std::string& what)
{
    throw std::runtime_error(where + ": " + what);
}

// Reads one pixel map and checks that every frame is exactly size x size pixels.
PixelMap readPixelMap(const std::string& path, int size)
{
    std::ifstream in(path);
    if (!in)
        fail(path, "cannot open");

    PixelMap map;
    map.path = path;
    std::map<char, int> legend;
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        const std::string where = path + ":" + std::to_string(lineNo);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;

        if (line.rfind("legend ", 0) == 0) {
            std::istringstream words(line.substr(7));
            std::string symbol, value;
            words >> symbol >> value;
            if (symbol.size() != 1)
                fail(where, "a legend entry names exactly one character");
            if (legend.count(symbol[0]))
                fail(where, std::string("character '") + symbol + "' is in the legend twice");
            if (value == "transparent") {
                legend[symbol[0]] = kTransparent;
            } else {
                char* end = nullptr;
                const long index = std::strtol(value.c_str(), &end, 10);
                if (value.empty() || *end != '\0' || index < 0 || index > 15)
                    fail(where, "colour index must be 0..15 or 'transparent', not '" + value + "'");
                legend[symbol[0]] = static_cast<int>(index);
            }
            continue;
        }

        if (line.rfind("frame", 0) == 0 && (line.size() == 5 || line[5] == ' ')) {
            if (!map.frames.empty() && static_cast<int>(map.frames.back().rows.size()) != size)
                fail(where,
                     "the previous frame has " + std::to_string(map.frames.back().rows.size()) + " rows, not "
                         + std::to_string(size));
            map.frames.push_back({line.size() > 6 ? line.substr(6) : std::string(), {}});
            continue;
        }

        if (map.frames.empty())
            fail(where, "pixel row before the first 'frame' line");
        Frame& frame = map.frames.back();
        if (static_cast<int>(frame.rows.size()) == size)
            fail(where, "frame has more than " + std::to_string(size) + " rows");
        if (static_cast<int>(line.size()) != size)
            fail(where, "row is " + std::to_string(line.size()) + " characters wide, not " + std::to_string(size));
        std::vector<int> row;
        for (const char c : line) {
            const auto it = legend.find(c);
            if (it == legend.end())
                fail(where, std::string("character '") + c + "' is not in the legend");
            row.push_back(it->second);
        }
        frame.rows.push_back(std::move(row));
    }
    if (map.frames.empty())
        fail(path, "no frames");
    if (static_cast<int>(map.frames.back().rows.size()) != size)
        fail(path,
             "the last frame has " + std::to_string(map.frames.back().rows.size()) + " rows, not "
                 + std::to_string(size));
    return map;
}

class Bytes {
public:
    void u8(unsigned v) { m_data.push_back(static_cast<std::uint8_t>(v)); }
    void u16(unsigned v)
    {
        u8(v & 0xFF);
        u8((v >> 8) & 0xFF);
    }
    void u32(std::uint32_t v)
    {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    void append(const Bytes& other) { m_data.insert(m_data.end(), other.m_data.begin(), other.m_data.end()); }
    std::size_t size() const { return m_data.size(); }
    const std::vector<std::uint8_t>& data() const { return m_data; }

private:
    std::vector<std::uint8_t> m_data;
};

using Image = std::vector<std::vector<int>>;  // rows top to bottom

int stride(int bitsPerRow) { return (bitsPerRow + 31) / 32 * 4; }

void putInfoHeader(Bytes& out, int width, int height, std::uint32_t imageBytes)
{
    out.u32(40);
    out.u32(static_cast<std::uint32_t>(width));
    out.u32(static_cast<std::uint32_t>(height));
    out.u16(1);  // planes
    out.u16(4);  // bits per pixel
    out.u32(0);  // BI_RGB: uncompressed
    out.u32(imageBytes);
    out.u32(0);  // no preferred resolution
    out.u32(0);
    out.u32(16);  // colours used: the whole palette
    out.u32(0);  // all colours important
}

void putPalette(Bytes& out)
{
    for (const auto& rgb : kPalette) {
        out.u8(rgb[2]);
        out.u8(rgb[1]);
        out.u8(rgb[0]);
        out.u8(0);
    }
}

// 4 bits a pixel, bottom row first, each row padded to a multiple of 4 bytes.
void putColourRows(Bytes& out, const Image& image)
{
    const int width = static_cast<int>(image.front().size());
    const int rowBytes = stride(width * 4);
    for (auto row = image.rbegin(); row != image.rend(); ++row) {
        for (int byte = 0; byte < rowBytes; ++byte) {
            const int x = byte * 2;
            auto colour = [&](int px) { return px < width && (*row)[px] != kTransparent ? (*row)[px] : 0; };
            out.u8(static_cast<unsigned>(colour(x) << 4 | colour(x + 1)));
        }
    }
}

// 1 bit a pixel, set where the icon lets the background show through.
void putMaskRows(Bytes& out, const Image& image)
{
    const int width = static_cast<int>(image.front().size());
    const int rowBytes = stride(width);
    for (auto row = image.rbegin(); row != image.rend(); ++row) {
        for (int byte = 0; byte < rowBytes; ++byte) {
            unsigned bits = 0;
            for (int bit = 0; bit < 8; ++bit) {
                const int x = byte * 8 + bit;
                if (x < width && (*row)[x] == kTransparent)
                    bits |= 0x80u >> bit;
            }
            out.u8(bits);
        }
    }
}

Image stack(const PixelMap& map)
{
    Image image;
    for (const Frame& frame : map.frames)
        image.insert(image.end(), frame.rows.begin(), frame.rows.end());
    return image;
}

Bytes bmpFile(const PixelMap& map, const Image& image)
{
    for (const auto& row : image)
        for (const int px : row)
            if (px == kTransparent)
                fail(map.path, "a bitmap has no transparency; only icons may use it");

    const int width = static_cast<int>(image.front().size());
    const int height = static_cast<int>(image.size());
    const auto imageBytes = static_cast<std::uint32_t>(stride(width * 4) * height);
    constexpr std::uint32_t kPixelsAt = 14 + 40 + 16 * 4;

    Bytes out;
    out.u8('B');
    out.u8('M');
    out.u32(kPixelsAt + imageBytes);
    out.u16(0);
    out.u16(0);
    out.u32(kPixelsAt);
    putInfoHeader(out, width, height, imageBytes);
    putPalette(out);
    putColourRows(out, image);
    return out;
}

void expectFrames(const PixelMap& map, std::size_t count)
{
    if (map.frames.size() != count)
        fail(map.path, "has " + std::to_string(map.frames.size()) + " frames, not " + std::to_string(count));
}

// One image of an icon: header (twice the height, for colour and mask), palette, colours, mask.
Bytes iconImage(const Image& image)
{
    const int size = static_cast<int>(image.size());
    const auto colourBytes = static_cast<std::uint32_t>(stride(size * 4) * size);
    const auto maskBytes = static_cast<std::uint32_t>(stride(size) * size);
    Bytes out;
    putInfoHeader(out, size, size * 2, colourBytes + maskBytes);
    putPalette(out);
    putColourRows(out, image);
    putMaskRows(out, image);
    return out;
}

Bytes icoFile(const PixelMap& large, const PixelMap& small)
{
    expectFrames(large, 1);
    expectFrames(small, 1);
    const Bytes images[2] = {iconImage(large.frames[0].rows), iconImage(small.frames[0].rows)};
    const int sizes[2] = {32, 16};

    Bytes out;
    out.u16(0);  // reserved
    out.u16(1);  // icon
    out.u16(2);  // images
    std::uint32_t offset = 6 + 2 * 16;
    for (int i = 0; i < 2; ++i) {
        out.u8(static_cast<unsigned>(sizes[i]));
        out.u8(static_cast<unsigned>(sizes[i]));
        out.u8(16);  // colours
        out.u8(0);
        out.u16(1);  // planes
        out.u16(4);  // bits per pixel
        out.u32(static_cast<std::uint32_t>(images[i].size()));
        out.u32(offset);
        offset += static_cast<std::uint32_t>(images[i].size());
    }
    out.append(images[0]);
    out.append(images[1]);
    return out;
}

void writeFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data().data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        fail(path, "cannot write");
}

int usage()
{
    std::cerr << "usage: artc bmp <out.bmp> <frames> <in.txt>\n"
                 "       artc strip <out.bmp> <in.txt>\n"
                 "       artc ico <out.ico> <in32.txt> <in16.txt>\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (args.size() == 4 && args[0] == "bmp") {
            const PixelMap map = readPixelMap(args[3], kCell);
            expectFrames(map, static_cast<std::size_t>(std::stoul(args[2])));
            writeFile(args[1], bmpFile(map, stack(map)));
        } else if (args.size() == 3 && args[0] == "strip") {
            // The copy of the first cell at the end lets a 32-row window slide off the last
            // symbol straight back onto the first one; the map holds it once so the two
            // cannot drift apart.
            const PixelMap map = readPixelMap(args[2], kCell);
            expectFrames(map, 4);
            Image image = stack(map);
            image.insert(image.end(), map.frames[0].rows.begin(), map.frames[0].rows.end());
            writeFile(args[1], bmpFile(map, image));
        } else if (args.size() == 4 && args[0] == "ico") {
            const PixelMap large = readPixelMap(args[2], 32);
            const PixelMap small = readPixelMap(args[3], 16);
            writeFile(args[1], icoFile(large, small));
        } else {
            return usage();
        }
    } catch (const std::exception& e) {
        std::cerr << "artc: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
