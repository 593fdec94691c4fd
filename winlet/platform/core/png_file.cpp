// PNG files with zlib: the signature, IHDR, one IDAT and IEND when writing; any number of IDAT
// chunks and the five row filters when reading.

#include "winlet/platform/core/png_file.h"

#include "winlet/platform/core/text_codec.h"

#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

namespace Winlet::platform {

namespace {

// Turns image pixels into the bytes of a PNG file and back. Writing builds the complete file in
// memory before opening the target, so a failure to encode leaves an existing file as it was.
// Reading loads the whole file, walks its chunks, joins the compressed pieces, inflates them in
// one call and then undoes the row filters from top to bottom. Writing reports failure with false
// and errno, reading with an empty optional.
constexpr unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// A file by its UTF-8 name. On Windows the C library's narrow fopen reads the name in the ANSI code
// page, which cannot say most characters; the wide one takes the name in UTF-16.
std::FILE* open_file(const std::string& path, const wchar_t* wide_mode, const char* mode) {
#ifdef _WIN32
    (void)mode;
    return _wfopen(from_utf8(path).c_str(), wide_mode);
#else
    (void)wide_mode;
    return std::fopen(path.c_str(), mode);
#endif
}

// PNG numbers are stored high byte first whatever the machine's order: 258 becomes 0, 0, 1, 2.
void put_u32(std::vector<unsigned char>& out, std::uint32_t v) {
    out.insert(out.end(),
               {(unsigned char)(v >> 24), (unsigned char)(v >> 16), (unsigned char)(v >> 8), (unsigned char)v});
}

std::uint32_t get_u32(const unsigned char* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

// The checksum covers the four type letters and the data but not the length, so start is taken
// after the length has gone in. It is kept as an offset because the inserts may move the vector's
// memory.
void put_chunk(std::vector<unsigned char>& out, const char* type, const std::vector<unsigned char>& data) {
    put_u32(out, std::uint32_t(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0L, out.data() + start, uInt(out.size() - start));
    put_u32(out, std::uint32_t(crc));
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// The bytes of the PNG file of the top left w x h pixels of image; empty, with errno set, when they
// cannot be made.
std::vector<unsigned char> png_bytes(const Image& image, int w, int h, bool alpha) {
    const int channels = alpha ? 4 : 3;
    std::vector<unsigned char> raw;
    // One filter byte goes before each row: 3 x 2 pixels in RGB need 2 * (9 + 1) = 20 bytes.
    raw.reserve(std::size_t(h) * (std::size_t(w) * channels + 1));
    for (int y = 0; y < h; ++y) {
        raw.push_back(0);  // no filter
        const std::uint32_t* row = image.row(y);
        for (int x = 0; x < w; ++x) {
            const std::uint32_t p = row[x];
            unsigned r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            const unsigned a = p >> 24;
            // Alpha 0 would divide by zero and 255 changes nothing, so both skip this. Adding a /
            // 2 rounds to nearest: red 64 at alpha 128 gives (16320 + 64) / 128 = 128.
            if (alpha && a != 0 && a != 255) {
                // PNG keeps colours without the alpha multiplied in.
                r = (r * 255 + a / 2) / a, g = (g * 255 + a / 2) / a, b = (b * 255 + a / 2) / a;
            }
            raw.insert(raw.end(), {(unsigned char)r, (unsigned char)g, (unsigned char)b});
            if (alpha) raw.push_back((unsigned char)a);
        }
    }
    // compress2 takes the room available in packed_size and puts the length it used there, so the
    // buffer starts at the worst case and is cut down afterwards.
    uLongf packed_size = compressBound(uLong(raw.size()));
    std::vector<unsigned char> packed(packed_size);
    if (const int status = compress2(packed.data(), &packed_size, raw.data(), uLong(raw.size()), 6); status != Z_OK) {
        errno = status == Z_MEM_ERROR ? ENOMEM : EINVAL;
        return {};
    }
    packed.resize(packed_size);

    std::vector<unsigned char> header;
    put_u32(header, std::uint32_t(w));
    put_u32(header, std::uint32_t(h));
    // Eight bits a channel, then colour type 6 for RGBA or 2 for RGB; the zeros are the standard
    // compression and filter methods and no interlacing.
    header.insert(header.end(), {8, (unsigned char)(alpha ? 6 : 2), 0, 0, 0});
    std::vector<unsigned char> file(signature, signature + 8);
    put_chunk(file, "IHDR", header);
    put_chunk(file, "IDAT", packed);
    put_chunk(file, "IEND", {});
    return file;
}

}  // namespace

bool write_png(const Image& image, int w, int h, bool alpha, const std::string& path) {
    // Checked here since png_bytes reads rows and columns without looking at the image's size.
    if (w <= 0 || h <= 0 || w > image.width() || h > image.height()) {
        errno = EINVAL;
        return false;
    }
    std::vector<unsigned char> file;
    try {
        file = png_bytes(image, w, h, alpha);
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        return false;
    }
    // A finished file holds at least its signature, so empty can only mean failure, and png_bytes
    // has already set errno.
    if (file.empty()) return false;

    // fopen, fwrite and fclose leave the system's reason in errno; a failed write keeps its own
    // reason over whatever the closing after it says.
    std::FILE* out = open_file(path, L"wb", "wb");
    if (!out) return false;
    // Cleared so that a leftover value is not reported as the reason for a failed write; if the
    // write sets none, EIO stands in.
    errno = 0;
    if (std::fwrite(file.data(), 1, file.size(), out) != file.size()) {
        const int reason = errno;
        std::fclose(out);
        errno = reason != 0 ? reason : EIO;
        return false;
    }
    // Buffered bytes may reach the disk only at closing, so its result decides whether the file
    // was written.
    return std::fclose(out) == 0;
}

std::optional<PngPicture> read_png(const std::string& path) {
    std::unique_ptr<std::FILE, FileCloser> in(open_file(path, L"rb", "rb"));
    if (!in) return std::nullopt;
    std::vector<unsigned char> file;
    unsigned char buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in.get())) > 0;)
        file.insert(file.end(), buffer, buffer + n);
    if (file.size() < 8 || !std::equal(signature, signature + 8, file.begin())) return std::nullopt;

    PngPicture picture;
    int channels = 0;
    std::vector<unsigned char> packed;
    // A chunk takes at least 12 bytes: length, type and checksum around its data.
    for (std::size_t at = 8; at + 12 <= file.size();) {
        const std::uint32_t length = get_u32(&file[at]);
        // The loop condition keeps this subtraction from wrapping, and comparing this way avoids
        // adding an untested length to at.
        if (length > file.size() - at - 12) return std::nullopt;
        const std::string type(reinterpret_cast<const char*>(&file[at + 4]), 4);
        const unsigned char* data = &file[at + 8];
        if (type == "IHDR") {
            if (length < 13) return std::nullopt;
            picture.width = int(get_u32(data));
            picture.height = int(get_u32(data + 4));
            if (data[8] != 8 || (data[9] != 2 && data[9] != 6) || data[12] != 0) return std::nullopt;
            channels = data[9] == 6 ? 4 : 3;
        } else if (type == "IDAT") {
            // The chunks carry one zlib stream that may be split anywhere, so the pieces are
            // joined before inflating.
            packed.insert(packed.end(), data, data + length);
        } else if (type == "IEND") {
            break;
        }
        at += 12 + std::size_t(length);
    }
    // Zero channels means no IHDR was met. Sizes too large for int turn negative and are refused
    // too, and the cap of 32768 a side bounds the buffers allocated below.
    if (channels == 0 || picture.width <= 0 || picture.height <= 0 || picture.width > 1 << 15 ||
        picture.height > 1 << 15)
        return std::nullopt;
    const std::size_t stride = std::size_t(picture.width) * std::size_t(channels);
    std::vector<unsigned char> raw(std::size_t(picture.height) * (stride + 1));
    uLongf raw_size = uLongf(raw.size());
    // The stream must inflate to precisely the size the header implies; a shorter or longer one is
    // refused.
    if (uncompress(raw.data(), &raw_size, packed.data(), uLong(packed.size())) != Z_OK || raw_size != raw.size())
        return std::nullopt;

    // Undoes the row filters in place: each row becomes its pixels, read against the row above.
    std::vector<unsigned char> above(stride, 0);
    picture.pixels.resize(std::size_t(picture.width) * std::size_t(picture.height));
    for (int y = 0; y < picture.height; ++y) {
        unsigned char* row = &raw[std::size_t(y) * (stride + 1)];
        const unsigned char filter = row[0];
        unsigned char* px = row + 1;
        for (std::size_t i = 0; i < stride; ++i) {
            // The same channel one pixel to the left, already restored because the row is worked
            // from left to right; the first pixel has 0 there.
            const int a = i >= std::size_t(channels) ? px[i - channels] : 0;
            const int b = above[i];
            const int c = i >= std::size_t(channels) ? above[i - channels] : 0;
            int predicted = 0;
            switch (filter) {
                case 0:
                    predicted = 0;
                    break;
                case 1:
                    predicted = a;
                    break;
                case 2:
                    predicted = b;
                    break;
                case 3:
                    predicted = (a + b) / 2;
                    break;
                case 4: {
                    // The Paeth filter takes the neighbour closest to a + b - c, ties going to a,
                    // then b. With a 100, b 120 and c 110, p is 110, the distances are 10, 10 and
                    // 0, and c is chosen.
                    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
                    predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
                    break;
                }
                default:
                    return std::nullopt;
            }
            // The sum wraps at 256, as the filters are defined: 200 + 100 gives 44.
            px[i] = (unsigned char)(px[i] + predicted);
        }
        // The next row's filter refers to restored bytes, so this copy has to follow the loop
        // above.
        std::copy(px, px + stride, above.begin());
        for (int x = 0; x < picture.width; ++x) {
            const unsigned char* p = px + std::size_t(x) * std::size_t(channels);
            const std::uint32_t alpha = channels == 4 ? p[3] : 0xFF;
            picture.pixels[std::size_t(y) * std::size_t(picture.width) + std::size_t(x)] =
                (alpha << 24) | (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
        }
    }
    return picture;
}

}  // namespace Winlet::platform
