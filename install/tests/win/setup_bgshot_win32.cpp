// setup-bgshot CASE: shows the setup program's background window for a
// script made here (full-screen popup) and hands the screenshot check the
// pixels it expects. Cases: solid, gradient, stretch, tile, picture12,
// picture9, shadow, plain, gif (a still GIF), gifanim (an animation that
// stops on its second frame), gifticks (an animation shown after each of
// its ticks, sent by hand); gradient256 and palette take the branches of a
// display with a palette (through the seam), truecolour the others.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "bgwindow_win32.h"
#include "setup_win32.h"

namespace {

struct Probe {
    std::string name;
    int x, y;
    COLORREF c;
    int tolerance;
};

// A 24-bit bottom-up BMP file of w x h pixels, rows given top first.
std::vector<uint8_t> bmp(int w, int h, const std::vector<COLORREF> &topFirst) {
    int stride = (w * 3 + 3) & ~3;
    std::vector<uint8_t> b(54 + static_cast<size_t>(stride) * h, 0);
    auto put = [&](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    b[0] = 'B', b[1] = 'M';
    put(2, static_cast<uint32_t>(b.size()), 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, static_cast<uint32_t>(w), 4);
    put(22, static_cast<uint32_t>(h), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            COLORREF c = topFirst[static_cast<size_t>(y) * w + x];
            uint8_t *p = &b[54 + static_cast<size_t>(h - 1 - y) * stride + 3 * x];
            p[0] = GetBValue(c), p[1] = GetGValue(c), p[2] = GetRValue(c);
        }
    return b;
}

// GIF bytes of a w x h picture with a global table of four colours and a
// background index, and one image per frame: its rectangle, the colour
// index it is filled with, and for frames of an animation their delay
// (hundredths) and disposal. Codes are 3 bits wide, each pixel after a
// clear code, so no table is ever built.
struct GifFrame {
    int left, top, w, h, index, delay;
    bool twoColourTable;  // a local table of another depth
    int disposal = 0;
};
std::vector<uint8_t> gif(int w, int h, const COLORREF table[4], const std::vector<GifFrame> &frames, bool animated,
                         uint8_t background = 0) {
    std::vector<uint8_t> g = {'G', 'I', 'F', '8', '9', 'a'};
    auto put16 = [&](int v) {
        g.push_back(static_cast<uint8_t>(v));
        g.push_back(static_cast<uint8_t>(v >> 8));
    };
    put16(w);
    put16(h);
    g.insert(g.end(), {0x81, background, 0});  // global table of 4 entries
    for (int i = 0; i < 4; ++i) g.insert(g.end(), {GetRValue(table[i]), GetGValue(table[i]), GetBValue(table[i])});
    if (animated) {
        g.insert(g.end(), {0x21, 0xff, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0});
    }
    for (const GifFrame &f : frames) {
        g.insert(g.end(), {0x21, 0xf9, 4, static_cast<uint8_t>(f.disposal << 2)});
        put16(f.delay);
        g.insert(g.end(), {0, 0});
        g.push_back(0x2c);
        put16(f.left);
        put16(f.top);
        put16(f.w);
        put16(f.h);
        g.push_back(f.twoColourTable ? 0x80 : 0);
        if (f.twoColourTable) g.insert(g.end(), {0, 0, 0, 255, 255, 255});
        g.push_back(2);  // minimum code size
        std::vector<uint8_t> data;
        uint32_t acc = 0;
        int bits = 0;
        auto code = [&](uint32_t c) {
            acc |= c << bits;
            bits += 3;
            while (bits >= 8) {
                data.push_back(static_cast<uint8_t>(acc));
                acc >>= 8;
                bits -= 8;
            }
        };
        for (int i = 0; i < f.w * f.h; ++i) {
            code(4);
            code(static_cast<uint32_t>(f.index));
        }
        code(5);
        if (bits > 0) data.push_back(static_cast<uint8_t>(acc));
        for (size_t at = 0; at < data.size(); at += 255) {
            const size_t n = data.size() - at < 255 ? data.size() - at : 255;
            g.push_back(static_cast<uint8_t>(n));
            g.insert(g.end(), data.begin() + static_cast<long>(at), data.begin() + static_cast<long>(at + n));
        }
        g.push_back(0);
    }
    g.push_back(0x3b);
    return g;
}

const COLORREF kBack = RGB(30, 90, 40), kRed = RGB(220, 20, 20), kGreen = RGB(20, 200, 40),
               kBlue = RGB(20, 40, 210), kYellow = RGB(230, 220, 30), kTitle = RGB(250, 250, 250),
               kShadow = RGB(0, 0, 0);

void blocks(SetupScriptDraft *draft, const std::vector<uint8_t> &background, const std::vector<uint8_t> &picture) {
    draft->block[3] = background;
    draft->block[3].insert(draft->block[3].end(), picture.begin(), picture.end());
    draft->set32(0, static_cast<uint32_t>(background.size()));
    draft->set32(8, static_cast<uint32_t>(picture.size()));
}

// A pixel of the title colour whose neighbour one right and one down has
// exactly the colour `beside` (the shadow's, or the background's when there
// is no shadow): the title's edge is anti-aliased, so only exact pixels tell.
bool titleEdge(HWND wnd, COLORREF beside, POINT *at) {
    HDC dc = GetDC(wnd);
    RECT rc;
    GetClientRect(wnd, &rc);
    bool found = false;
    for (int y = 0; y < 200 && !found; ++y)
        for (int x = 0; x < rc.right - 1 && x < 600 && !found; ++x)
            if (GetPixel(dc, x, y) == kTitle && GetPixel(dc, x + 1, y + 1) == beside) {
                at->x = x, at->y = y;
                found = true;
            }
    ReleaseDC(wnd, dc);
    return found;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 2) return 2;
    std::string c = argv[1];
    SetupScriptDraft draft;
    draft.set32(756, kBack);
    if (c == "gradient256" || c == "palette") gSetupPaletteDisplay = 1;
    if (c == "truecolour") gSetupPaletteDisplay = 0;
    if (c == "gradient" || c == "gradient256") {
        draft.set32(744, 1);
    } else if (c == "palette" || c == "truecolour") {
        // BMP 1 (red) for palette displays, BMP 2 (green) for the others.
        draft.set32(744, 2);
        draft.set32(748, 1);
        std::vector<uint8_t> one = bmp(1, 1, {kRed}), two = bmp(1, 1, {kGreen});
        blocks(&draft, one, {});
        draft.block[3].insert(draft.block[3].end(), two.begin(), two.end());
        draft.set32(4, static_cast<uint32_t>(two.size()));
        draft.set32(8, 0);
    } else if (c == "stretch" || c == "tile") {
        draft.set32(744, 2);
        draft.set32(748, c == "stretch" ? 1 : 0);
        if (c == "stretch")
            blocks(&draft, bmp(2, 2, {kRed, kGreen, kBlue, kYellow}), {});
        else
            blocks(&draft, bmp(2, 1, {kRed, kGreen}), {});
    } else if (c == "picture12" || c == "picture9") {
        draft.set32(752, c == "picture12" ? 12 : 9);
        blocks(&draft, {}, bmp(20, 10, std::vector<COLORREF>(200, kYellow)));
    } else if (c == "gif" || c == "gifanim") {
        // Frame 1 red all over, frame 2 blue on the right half; frame 3's
        // table has another depth, so the animation stops on frame 2. The
        // still picture is frame 1 alone.
        const COLORREF table[4] = {kRed, kBlue, kYellow, kGreen};
        draft.set32(752, 12);
        draft.set32(3228, 1);
        blocks(&draft, {}, gif(20, 10, table, {{0, 0, 20, 10, 0, 5, false}, {10, 0, 10, 10, 1, 5, false},
                                              {0, 0, 20, 10, 2, 5, true}}, c == "gifanim"));
    } else if (c == "gifticks") {
        // Frame 1 red all over; frame 2 blue on the right half, disposed
        // of with the background colour (index 3, green); frame 3 yellow in
        // the top-left corner. Delays of a minute: only the ticks sent here
        // move the animation on.
        const COLORREF table[4] = {kRed, kBlue, kYellow, kGreen};
        draft.set32(752, 12);
        draft.set32(3228, 1);
        blocks(&draft, {}, gif(20, 10, table, {{0, 0, 20, 10, 0, 6000, false}, {10, 0, 10, 10, 1, 6000, false, 2},
                                              {0, 0, 5, 5, 2, 6000, false}}, true, 3));
    } else if (c == "shadow" || c == "plain") {
        draft.setText(16, "KELZAMAR");
        draft.setText(536, "-64,0,900,0,0,0,Arial", 96);
        draft.set32(728, 6);
        draft.set32(736, c == "shadow" ? 1 : 0);
        draft.set32(760, kTitle);
        draft.set32(764, kShadow);
    }
    HWND wnd = showDraftBackground(draft);
    if (wnd == nullptr) return 1;
    SetForegroundWindow(wnd);
    UpdateWindow(wnd);
    for (int i = 0; i < 10; ++i) {
        SetupPumpMessages();
        Sleep(50);
    }
    RECT rc;
    GetClientRect(wnd, &rc);
    const int W = rc.right, H = rc.bottom;
    std::vector<Probe> probes;
    if (c == "solid") {
        probes = {{"corner", 0, 0, kBack, 4}, {"centre", W / 2, H / 2, kBack, 4}, {"far", W - 1, H - 1, kBack, 4}};
    } else if (c == "palette" || c == "truecolour") {
        probes = {{"centre", W / 2, H / 2, c == "palette" ? kRed : kGreen, 4}};
    } else if (c == "gradient" || c == "gradient256") {
        // The gradient's first and last rows, stretched to at least its height.
        int h = H > 768 ? H : 768;
        probes = {{"top", W / 2, 0, RGB(0x20, 0x50, 0xe0), 8}};
        if (h == H) probes.push_back({"bottom", W / 2, H - 1, RGB(0x00, 0x08, 0x30), 8});
    } else if (c == "stretch") {
        probes = {{"top-left", W / 4, H / 4, kRed, 4}, {"top-right", 3 * W / 4, H / 4, kGreen, 4},
                  {"bottom-left", W / 4, 3 * H / 4, kBlue, 4}, {"bottom-right", 3 * W / 4, 3 * H / 4, kYellow, 4}};
    } else if (c == "tile") {
        probes = {{"x0", 0, H / 2, kRed, 4}, {"x1", 1, H / 2, kGreen, 4}, {"x2", 2, H / 2, kRed, 4},
                  {"x-last", W - 1 - (W % 2 == 0 ? 0 : 1), H / 2, kGreen, 4}};
    } else if (c == "picture12") {
        int x = (W - 20) / 2, y = (H - 10) / 2;
        probes = {{"inside", x, y, kYellow, 4}, {"inside-end", x + 19, y + 9, kYellow, 4},
                  {"left-of", x - 1, y, kBack, 4}, {"below", x, y + 10, kBack, 4}};
    } else if (c == "gif" || c == "gifanim") {
        // Long enough for both of the animation's frames.
        for (int i = 0; i < 20; ++i) {
            SetupPumpMessages();
            Sleep(50);
        }
        int x = (W - 20) / 2, y = (H - 10) / 2;
        probes = {{"left", x + 2, y + 5, kRed, 4}, {"right", x + 15, y + 5, c == "gif" ? kRed : kBlue, 4},
                  {"left-of", x - 1, y, kBack, 4}, {"below", x, y + 10, kBack, 4}};
    } else if (c == "picture9") {
        int x = W - 20 - 10, y = H - 10 - 10;
        probes = {{"inside", x, y, kYellow, 4}, {"inside-end", x + 19, y + 9, kYellow, 4},
                  {"margin-right", W - 10, y + 5, kBack, 4}, {"margin-below", x + 5, H - 10, kBack, 4}};
    } else if (c == "shadow" || c == "plain") {
        POINT p;
        if (!titleEdge(wnd, c == "shadow" ? kShadow : kBack, &p)) {
            printf("no title pixel found\n");
            return 1;
        }
        probes = {{"title", p.x, p.y, kTitle, 4},
                  {"beside", p.x + 1, p.y + 1, c == "shadow" ? kShadow : kBack, 4}};
    }
    std::vector<std::vector<Probe>> rounds = {probes};
    if (c == "gifticks") {
        // The picture after the start and after each tick: frame 2 over
        // frame 1; frame 3 after frame 2's rectangle went back to the
        // background colour; frame 1 again after the trailer.
        const int x = (W - 20) / 2, y = (H - 10) / 2;
        const COLORREF outside = kBack;
        rounds = {{{"left", x + 2, y + 2, kRed, 4}, {"right", x + 15, y + 5, kRed, 4}},
                  {{"left", x + 2, y + 2, kRed, 4}, {"right", x + 15, y + 5, kBlue, 4}},
                  {{"corner", x + 2, y + 2, kYellow, 4}, {"below-corner", x + 2, y + 8, kRed, 4},
                   {"disposed", x + 15, y + 5, kGreen, 4}},
                  {{"left", x + 2, y + 2, kRed, 4}, {"right", x + 15, y + 5, kRed, 4}}};
        for (auto &round : rounds) {
            round.push_back({"left-of", x - 1, y + 5, outside, 4});
            round.push_back({"right-of", x + 20, y + 5, outside, 4});
        }
    }
    POINT origin = {0, 0};
    ClientToScreen(wnd, &origin);
    for (size_t r = 0; r < rounds.size(); ++r) {
        if (r > 0) {
            SendMessageA(wnd, WM_TIMER, 1, 0);
            for (int i = 0; i < 4; ++i) {
                SetupPumpMessages();
                Sleep(50);
            }
        }
        printf("client-rect: %ld %ld %d %d\n", static_cast<long>(origin.x), static_cast<long>(origin.y), W, H);
        for (const Probe &p : rounds[r])
            printf("probe: %s %d %d %d %d %d %d\n", p.name.c_str(), p.x, p.y, GetRValue(p.c), GetGValue(p.c),
                   GetBValue(p.c), p.tolerance);
        printf("ready\n");
        fflush(stdout);
        char line[64];
        fgets(line, sizeof line, stdin);
    }
    DestroyWindow(wnd);
    return 0;
}
