// Writes the picture of the device dialog, a tennis ball over a court at
// dusk, as a 24-bit BMP file: logogen <file>. The file is committed, so
// the resource compiler reads the same picture on every build.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

const int width = 81, height = 70;

struct Colour {
    uint8_t r, g, b;
};

Colour pixel(int x, int y) {
    // Sky fading into the court below the horizon line.
    if (y > 48) {
        bool line = y == 52 || (y > 52 && std::abs(std::abs(x - 40) * 10 - (y - 52) * 14) < 8);
        return line ? Colour{235, 235, 235} : Colour{30, 110, 60};
    }
    uint8_t shade = (uint8_t)(40 + y * 2);
    Colour sky = {20, (uint8_t)(30 + y), shade};
    double dx = x - 40.5, dy = y - 26.5, r = std::sqrt(dx * dx + dy * dy);
    if (r > 20.0) return sky;
    // The ball's two seams are circles cutting in from either side.
    double left = std::sqrt((dx + 30) * (dx + 30) + dy * dy);
    double right = std::sqrt((dx - 30) * (dx - 30) + dy * dy);
    if (std::fabs(left - 22.0) < 1.2 || std::fabs(right - 22.0) < 1.2) return {245, 245, 235};
    double light = 1.0 - 0.35 * (dx + dy + 28.0) / 56.0;
    return {(uint8_t)(205 * light), (uint8_t)(225 * light), (uint8_t)(40 * light)};
}

void put16(std::vector<uint8_t> &out, uint32_t value) {
    out.push_back((uint8_t)value);
    out.push_back((uint8_t)(value >> 8));
}

void put32(std::vector<uint8_t> &out, uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: logogen <file.bmp>\n");
        return 2;
    }
    const uint32_t stride = (width * 3 + 3) & ~3u, pixels = stride * height;
    std::vector<uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    put32(out, 54 + pixels);
    put32(out, 0);
    put32(out, 54);
    put32(out, 40);
    put32(out, width);
    put32(out, height);
    put16(out, 1);
    put16(out, 24);
    put32(out, 0);
    put32(out, pixels);
    put32(out, 2835);
    put32(out, 2835);
    put32(out, 0);
    put32(out, 0);
    for (int y = height - 1; y >= 0; y--) {  // bottom row first
        for (int x = 0; x < width; x++) {
            Colour c = pixel(x, y);
            out.push_back(c.b);
            out.push_back(c.g);
            out.push_back(c.r);
        }
        for (uint32_t pad = width * 3; pad < stride; pad++) out.push_back(0);
    }
    FILE *file = std::fopen(argv[1], "wb");
    if (file == nullptr || std::fwrite(out.data(), 1, out.size(), file) != out.size()) {
        std::fprintf(stderr, "logogen: cannot write %s\n", argv[1]);
        return 1;
    }
    return std::fclose(file) == 0 ? 0 : 1;
}
