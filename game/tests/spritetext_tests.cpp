// Sprite text on the engine library's overlay, headless.
#include <cstring>
#include <string>
#include <vector>

#include "frontend.h"
#include "gamedata.h"
#include "gametest.h"
#include "spritetext.h"

namespace {

class SpriteText : public gametest::SpriteTextTest {
protected:
    // Counts by asking for each id in the pool; an id that is not in use gives null.
    static RwUInt32 spritesInUse() {
        RwUInt32 count = 0;
        for (GWSprId s = 0; s < GWSPRMAX; s++) count += GWSprGet(s) != nullptr ? 1 : 0;
        return count;
    }
};

// Three glyphs of 1.4 make 4.2 units, or 0.42 at a size of 0.1. That is over the limit of 0.3, so
// the scale drops to 0.3 / 4.2, about 0.0714, and each glyph becomes 0.1 wide.
TEST_F(SpriteText, TooWideTextIsScaledToTheMaximumWidth) {
    for (RwUInt8 mode : {1, 0}) {
        RwInt32 h = TextCreate("WWW", 0.1f, 0.3f, 0.5f, 0.4f, mode, 1, 3, 1, 2);
        ASSERT_GE(h, 0);
        EXPECT_FLOAT_EQ(TextGetWidth(h), 0.3f);
        const TextObject *t = TextGet(h);
        RwReal scale = 0.3f / 4.2f;
        // The text is centred on 0.5, so it starts at 0.35 and the glyph centres fall at 0.4, 0.5
        // and 0.6.
        RwReal left = 0.5f - 0.15f;
        for (int i = 0; i < 3; i++) {
            const TextGlyph &g = t->glyphs[i];
            EXPECT_NEAR(g.width, 1.4f * scale, 1e-6);
            // Mode 1 shrinks the height with the width, to about 0.107; mode 0 keeps the full 1.5
            // x 0.1 = 0.15.
            EXPECT_NEAR(g.height, mode == 1 ? 1.5f * scale : 0.15f, 1e-6) << "mode " << (int)mode;
            EXPECT_NEAR(g.x, left + 1.4f * scale * (i + 0.5f), 1e-6);
            EXPECT_NEAR(GWSprGetWidth(g.sprite), g.width, 1e-6);
            EXPECT_NEAR(GWSprGetHeight(g.sprite), g.height, 1e-6);
            EXPECT_NEAR(GWSprGetX(g.sprite), g.x, 1e-6);
            EXPECT_NEAR(GWSprGetY(g.sprite), 0.4f, 1e-6);
            // The sprites are placed by their centres, which is why their x can be compared with
            // the glyph's x directly.
            EXPECT_EQ(GWSprGetCentre(g.sprite), 1);
        }
        // A sprite of -1 marks the end of the glyphs in use.
        EXPECT_EQ(t->glyphs[3].sprite, -1);
        TextDestroy(&h);
    }
}

TEST_F(SpriteText, NarrowTextKeepsItsScaleAndItsWidths) {
    RwInt32 h = TextCreate("I.M!", 0.1f, 1.0f, 0.5f, 0.5f, 1, 0, 0, 1, 2);
    // The four widths add up to 2.9 units, 0.29 at this size and well under the limit of 1, so no
    // scaling takes place even in mode 1.
    EXPECT_NEAR(TextGetWidth(h), (0.5f + 0.4f + 1.4f + 0.6f) * 0.1f, 1e-6);
    EXPECT_NEAR(TextGet(h)->glyphs[1].width, 0.04f, 1e-6);
    EXPECT_NEAR(TextGet(h)->glyphs[0].height, 0.15f, 1e-6);
}

TEST_F(SpriteText, GlyphCellsAsTextureCoordinates) {
    // Cells are 1/16 wide and 1/8 high. Code 65 is 33 places after the space: row 2, column 1, so
    // left is 0.0625 and low is 0.25. The codes 'a', '{' and 255 share the space's cell at (0, 0).
    struct Case {
        RwUInt8 code;
        RwReal left, low;  // u of the cell's left edge, v of its low edge
    } cases[] = {{32, 0, 0}, {65, 0.0625f, 0.25f}, {136, 0.0625f, 0.5f}, {187, 0.75f, 0.875f},
                 {252, 0.5f, 0.875f}, {'a', 0, 0}, {'{', 0, 0}, {96, 0, 0.5f}, {255, 0, 0}};
    // One sprite serves all the cases, so each call must overwrite the four corners left by the
    // case before.
    GWSprId s = GWSprCreate(TextFontTexture, 0, 0, 1, 1, 1, 2, 1);
    ASSERT_GE(s, 0);
    for (const Case &c : cases) {
        TextSetGlyph(s, c.code);
        const RwV2d *uv = GWSprGet(s)->uv;
        RwReal right = c.left + 0.0625f, high = c.low + 0.125f;
        // The corners run round the cell: left and right at the high v, then right and left at the
        // low v.
        EXPECT_FLOAT_EQ(uv[0].x, c.left) << (int)c.code;
        EXPECT_FLOAT_EQ(uv[0].y, high) << (int)c.code;
        EXPECT_FLOAT_EQ(uv[1].x, right) << (int)c.code;
        EXPECT_FLOAT_EQ(uv[1].y, high) << (int)c.code;
        EXPECT_FLOAT_EQ(uv[2].x, right) << (int)c.code;
        EXPECT_FLOAT_EQ(uv[2].y, c.low) << (int)c.code;
        EXPECT_FLOAT_EQ(uv[3].x, c.left) << (int)c.code;
        EXPECT_FLOAT_EQ(uv[3].y, c.low) << (int)c.code;
    }
}

TEST_F(SpriteText, GlyphsTakeTheColourGradient) {
    // Corners 0 and 1 carry the top colour of the entry, 2 and 3 the bottom one.
    RwInt32 h = TextCreate("A", 0.1f, 1, 0.5f, 0.5f, 0, 0, 0, 1, 2);
    const GWSprite *s = GWSprGet(TextGet(h)->glyphs[0].sprite);
    // Entry 0: top (210, 255, 0), bottom (255, 99, 0).
    EXPECT_EQ(s->colour[0].red, 210);
    EXPECT_EQ(s->colour[1].green, 255);
    EXPECT_EQ(s->colour[2].red, 255);
    EXPECT_EQ(s->colour[3].green, 99);
    RwInt32 white = TextCreate("A", 0.1f, 1, 0.5f, 0.5f, 0, 0, 14, 1, 2);  // no such entry
    const GWSprite *w = GWSprGet(TextGet(white)->glyphs[0].sprite);
    // An entry outside the table must still give a usable colour, with green at full.
    EXPECT_EQ(w->colour[3].green, 255);
}

TEST_F(SpriteText, ColumnPitchAndPositions) {
    // Here p is the pitch the column should end up with. Four glyphs at 0.1 need 0.4, so a limit
    // of 0.2 halves the pitch to 0.05.
    struct Case {
        const char *text;
        RwReal pitch, maxHeight;
        RwReal p;
    } cases[] = {{"ABCD", 0.1f, 1.0f, 0.1f}, {"ABCD", 0.1f, 0.2f, 0.05f}, {"", 0.1f, 1.0f, 0.1f}};
    for (const Case &c : cases) {
        RwInt32 h = TextCreateColumn(c.text, c.pitch, c.maxHeight, 0.9f, 0.5f, 0, 3, 1, 2);
        const TextObject *t = TextGet(h);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->movable, 0u);
        // An empty column still lays out one glyph, unlike an empty line made with TextCreate.
        int n = std::max<int>(1, (int)std::strlen(c.text));
        for (int i = 0; i < n; i++) {
            const TextGlyph &g = t->glyphs[i];
            EXPECT_NEAR(g.height, c.p, 1e-6) << c.text;
            EXPECT_NEAR(g.width, 0.75f * c.p, 1e-6);
            // In a column x and y are the glyph's lower left corner, so taking off half the width
            // centres it on 0.9.
            EXPECT_NEAR(g.x, 0.9f - 0.375f * c.p, 1e-6);
            // The column is centred on 0.5 and runs downwards. Four glyphs at 0.1 have their low
            // edges at 0.6, 0.5, 0.4 and 0.3, so the column covers 0.3 to 0.7.
            EXPECT_NEAR(g.y, n * c.p / 2 + 0.5f - c.p - i * c.p, 1e-6) << c.text << " glyph " << i;
        }
        EXPECT_EQ(t->glyphs[n].sprite, -1);
        TextDestroy(&h);
    }
}

// An empty text still takes a handle, which has to be destroyed like any other, but uses no
// sprite.
TEST_F(SpriteText, EmptyTextIsNothingWide) {
    RwUInt32 before = spritesInUse();
    RwInt32 h = TextCreate("", 0.1f, 0.3f, 0.5f, 0.5f, 1, 1, 0, 1, 2);
    ASSERT_GE(h, 0);
    EXPECT_EQ(TextGetWidth(h), 0.0f);
    EXPECT_EQ(spritesInUse(), before);
    TextDestroy(&h);
    EXPECT_EQ(h, -1);
}

// A fresh pool hands out its handles in rising order, and when full it gives -1. Freed handles
// come back in the order they were freed: 7 and then 3, not the lowest first.
TEST_F(SpriteText, FiftyOneTextsAndTheFirstInFirstOutFreeList) {
    std::vector<RwInt32> handles;
    for (int i = 0; i < TEXTMAXOBJECTS; i++) handles.push_back(TextCreate("A", 0.1f, 1, 0.5f, 0.5f, 0, 0, 0, 1, 2));
    for (int i = 0; i < TEXTMAXOBJECTS; i++) EXPECT_EQ(handles[i], i);
    EXPECT_EQ(TextCreate("A", 0.1f, 1, 0.5f, 0.5f, 0, 0, 0, 1, 2), -1);
    RwInt32 seven = 7, three = 3;
    TextDestroy(&seven);
    TextDestroy(&three);
    EXPECT_EQ(seven, -1);
    EXPECT_EQ(TextCreate("A", 0.1f, 1, 0.5f, 0.5f, 0, 0, 0, 1, 2), 7);
    EXPECT_EQ(TextCreate("A", 0.1f, 1, 0.5f, 0.5f, 0, 0, 0, 1, 2), 3);
    RwInt32 none = -1;
    // Destroying a handle of -1, or a null pointer, has no effect.
    TextDestroy(&none);
    EXPECT_EQ(none, -1);
    TextDestroy(nullptr);
}

// Fills the pool until creation fails and then frees ten sprites, so a text of 19 characters
// cannot get a sprite for each glyph. The text must still be made, with those it could get.
TEST_F(SpriteText, TextOnAnAlmostEmptySpritePool) {
    std::vector<GWSprId> filler;
    for (;;) {
        GWSprId s = GWSprCreate(-1, 0, 0, 0.1f, 0.1f, 1, 2, 0);
        if (s < 0) break;
        filler.push_back(s);
    }
    for (int i = 0; i < 10; i++) GWSprRelease(&filler[filler.size() - 1 - i]);
    RwInt32 h = TextCreate("A LONG LINE OF TEXT", 0.01f, 1, 0.5f, 0.5f, 0, 0, 0, 1, 2);
    ASSERT_GE(h, 0);
    int made = 0;
    // Looks through the whole glyph array, since glyphs that got no sprite hold -1.
    for (const TextGlyph &g : TextGet(h)->glyphs) made += g.sprite >= 0 ? 1 : 0;
    EXPECT_EQ(made, 10);
    EXPECT_EQ(spritesInUse(), (RwUInt32)GWSPRMAX);
    // Both calls go over the glyphs, so they have to pass by those with no sprite.
    TextFadeColour(h, 0, 1, 1.0f);
    TextPulse(h, 1, 2, 1.0f);
    TextDestroy(&h);
    // Destroying the text gives back the ten sprites it took and leaves the filler alone.
    EXPECT_EQ(spritesInUse(), (RwUInt32)GWSPRMAX - 10);
}

TEST_F(SpriteText, MovesKeepTheLayoutAroundTheReference) {
    // The glyph centres start at 0.45 and 0.55 around the reference 0.5; moving the reference to
    // 0.2 shifts both by -0.3.
    RwInt32 h = TextCreate("AB", 0.1f, 1, 0.5f, 0.5f, 0, 0, 0, 1, 2);
    const TextObject *t = TextGet(h);
    GWSprId a = t->glyphs[0].sprite, b = t->glyphs[1].sprite;
    TextSetPos(h, 0.2f, 0.3f);
    EXPECT_NEAR(GWSprGetX(a), 0.15f, 1e-6);
    EXPECT_NEAR(GWSprGetX(b), 0.25f, 1e-6);
    EXPECT_NEAR(GWSprGetY(b), 0.3f, 1e-6);
    EXPECT_EQ(t->referenceX, 0.2f);
    // The glyphs keep their creation x: a later move is placed from the
    // reference the previous one stored.
    TextSlide(h, 0.2f, 0.7f, 1.0f);
    // The start is 0.55 + 0.2 - 0.2 = 0.55 and the end 0.55 + 0.7 - 0.2 = 1.05, both from the
    // creation x and the stored reference 0.2.
    EXPECT_NEAR(GWSprGet(b)->moveFromX, 0.55f, 1e-6);
    EXPECT_NEAR(GWSprGet(b)->moveToX, 1.05f, 1e-6);
    TextMoveTo(h, 0.5f, 0.1f, 0.4f, 0.9f, 1.0f);
    // The slide left 0.2 as the reference, its own start, so this is 0.45 + 0.5 - 0.2 = 0.75 and
    // the end is 0.45 + 0.4 - 0.2 = 0.65.
    EXPECT_NEAR(GWSprGet(a)->moveFromX, 0.75f, 1e-6);
    EXPECT_NEAR(GWSprGet(a)->moveToX, 0.65f, 1e-6);
    // A move stores the x it starts from, not the one it ends at.
    EXPECT_EQ(t->referenceX, 0.5f);
    EXPECT_NEAR(GWSprGet(a)->moveToY, 0.9f, 1e-6);

    // Columns do not move; negative handles do nothing.
    RwInt32 column = TextCreateColumn("AB", 0.1f, 1, 0.5f, 0.5f, 0, 0, 1, 2);
    GWSprId c = TextGet(column)->glyphs[0].sprite;
    RwReal x = GWSprGetX(c);
    TextSetPos(column, 0.1f, 0.1f);
    EXPECT_EQ(GWSprGetX(c), x);
    TextSetPos(-1, 0, 0);
    TextMoveTo(-1, 0, 0, 1, 1, 1);
    TextSlide(-1, 0, 1, 1);
    TextFadeColour(-1, 0, 1, 1);
    TextPulse(-1, 1, 2, 1);
    EXPECT_EQ(TextGetWidth(-1), 0.0f);
}

TEST_F(SpriteText, FadeAndPulseOfEveryGlyph) {
    RwInt32 h = TextCreate("AB", 0.1f, 1, 0.5f, 0.5f, 0, 0, 0, 1, 2);
    TextFadeColour(h, 2, 11, 0.5f);
    TextPulse(h, 1.0f, 2.0f, 0.5f);
    for (int i = 0; i < 2; i++) {
        const GWSprite *s = GWSprGet(TextGet(h)->glyphs[i].sprite);
        EXPECT_TRUE(s->fade[0].running);
        EXPECT_EQ(s->fade[0].start.green, 255);        // entry 2 top
        EXPECT_EQ(s->fade[3].start.green, 150);        // entry 2 bottom
        // Deltas are the end colour minus the start colour, so they can be negative.
        EXPECT_EQ(s->fade[1].deltaGreen, 0 - 255);     // to entry 11 top
        EXPECT_EQ(s->fade[2].deltaGreen, 100 - 150);   // to entry 11 bottom
        EXPECT_TRUE(s->resizing);
        // The pulse's larger factor, 2, doubles the glyph's 0.1 by 0.15.
        EXPECT_NEAR(s->resizeToWidth, 0.2f, 1e-6);
        EXPECT_NEAR(s->resizeToHeight, 0.3f, 1e-6);
    }
}

// The seventh argument of TextCreate sets the fresh flag, and one call clears it on both texts.
TEST_F(SpriteText, ClearDirtyClearsTheFreshFlags) {
    RwInt32 a = TextCreate("A", 0.1f, 1, 0.5f, 0.5f, 0, 1, 0, 1, 2);
    RwInt32 b = TextCreate("B", 0.1f, 1, 0.5f, 0.5f, 0, 1, 0, 1, 2);
    EXPECT_EQ(TextGet(a)->fresh, 1);
    TextClearDirty();
    EXPECT_EQ(TextGet(a)->fresh, 0);
    EXPECT_EQ(TextGet(b)->fresh, 0);
}

TEST_F(SpriteText, LongTextsAreCutAtFiftyGlyphs) {
    std::string sixty(60, 'A');
    RwInt32 h = TextCreate(sixty.c_str(), 0.01f, 10, 0.5f, 0.5f, 0, 0, 0, 1, 2);
    // Fifty glyphs at 0.01 make 0.5, where sixty would make 0.6. The limit of 10 is far off, so
    // scaling plays no part.
    EXPECT_NEAR(TextGetWidth(h), 0.5f, 1e-5);
    // Index 49 is the last glyph kept.
    EXPECT_GE(TextGet(h)->glyphs[49].sprite, 0);
}

}  // namespace

namespace {

TEST_F(SpriteText, DataTextsAsGlyphs) {
    // Takes a text the whole way from a description, through the data file and the court loader,
    // to sprites.
    Folder()->WriteData("layout 4\n text1 0.5 0.5 0.9 0.05 \"" + std::string(30, 'K') + "\"\nend\n");
    FeCourtList[0].number = 77;  // no court file: the layout number is kept
    FeCourtIndex = 0;
    CourtParams.layoutNumber = 4;
    // Fills the layout with letters and no terminator, so the count of 30 holds only if the loader
    // wrote the text and ended it.
    std::memset(&AdLayout, 'x', sizeof AdLayout);
    DataLoadCourt();
    RwInt32 caption = TextCreate(AdLayout.texts[0].text, 0.05f, 0.9f, 0.5f, 0.5f, 0, 0, 0, 1, 2);
    int glyphs = 0;
    for (const TextGlyph &g : TextGet(caption)->glyphs) glyphs += g.sprite >= 0 ? 1 : 0;
    EXPECT_EQ(glyphs, 30);

    // Without a text file every text is empty, and makes no glyph.
    Folder()->Remove("data/Language.TAD");
    // Empties the table first, so no text from an earlier load can remain.
    std::memset(LangTextTable, 0, sizeof LangTextTable);
    DataLoadLanguage();
    RwInt32 empty = TextCreate(LangTextTable[0][6], 0.07f, 0.93f, 0.5f, 0.93f, 0, 1, 0, 1, 3);
    EXPECT_EQ(TextGet(empty)->glyphs[0].sprite, -1);
    EXPECT_EQ(TextGetWidth(empty), 0.0f);
}

}  // namespace
