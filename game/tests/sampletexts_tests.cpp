// The sample game's texts where the screens show them: every entry that the
// description's "at" lines name is there in all six languages and, laid out
// by the sprite text at the height the screen asks for, keeps within the
// width the screen leaves it; so do the courts' pre-match captions and the
// characters' names and texts where the gallery and the selections show them.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "frontend.h"
#include "gamedata.h"
#include "gametest.h"
#include "kzcontent.h"
#include "kzdatafile.h"
#include "spritetext.h"

namespace {

constexpr RwReal kSlack = 1e-5f;  // the glyph widths summed in f32

class SampleTexts : public gametest::SpriteTextTest {
protected:
    void SetUp() override {
        SpriteTextTest::SetUp();
        if (HasFatalFailure()) return;
        Folder()->WriteData(kzGameDataDescription());
        std::memset(LangTextTable, 0, sizeof LangTextTable);
        DataLoadLanguage();
    }

    // The width the sprite text gives `text` at `height` when it has all the
    // room it wants.
    static RwReal laidOutWidth(const RwChar *text, RwReal height) {
        RwInt32 handle = TextCreate(text, height, 100.0f, 0.5f, 0.5f, 0, 1, 0, 1, 3);
        EXPECT_GE(handle, 0);
        const RwReal width = TextGetWidth(handle);
        TextDestroy(&handle);
        return width;
    }
};

TEST_F(SampleTexts, EveryShownEntryIsThereAndFitsInEveryLanguage) {
    std::vector<KzTextUse> uses;
    std::string error;
    ASSERT_TRUE(kzDataTextUses(kzGameDataDescription(), &uses, &error)) << error;
    ASSERT_FALSE(uses.empty());
    for (const KzTextUse &use : uses) {
        for (int language = 0; language < LANGCOUNT; language++) {
            const RwChar *text = LangTextTable[language][use.entry];
            const std::string where = "entry " + std::to_string(use.entry) + " (" + use.screen + ", " + use.beside +
                                      ") in language " + std::to_string(language) + ": \"" + text + "\"";
            EXPECT_NE(text[0], '\0') << where;
            EXPECT_LE(laidOutWidth(text, use.height), use.maxWidth + kSlack) << where;
        }
    }
}

TEST_F(SampleTexts, PreMatchCaptionsFitTheirPlaces) {
    for (RwUInt16 court = 1; court <= 3; court++) {
        FeCourtList[0].number = court;
        FeCourtIndex = 0;
        DataLoadCourt();
        const int shown = AdLayout.billboardCount == 2 ? 3 : 2;  // texts 1 and 2, and 3 with two billboards
        for (int i = 0; i < shown; i++) {
            const AdTextItem &caption = AdLayout.texts[i];
            const std::string where = "court " + std::to_string(court) + " caption " + std::to_string(i + 1) + ": \"" +
                                      caption.text + "\"";
            EXPECT_NE(caption.text[0], '\0') << where;
            EXPECT_LE(laidOutWidth(caption.text, caption.size), caption.maxWidth + kSlack) << where;
        }
    }
}

TEST_F(SampleTexts, CharacterTextsFitTheirPlaces) {
    // The name on a gallery card, on the selection and versus screens and
    // over the story's freed picture; the second and third texts beside the
    // gallery's labels.
    struct Place {
        const char *where;
        RwReal height, maxWidth;
        size_t field;
    } places[] = {
        {"gallery card name", 0.02f, 0.275f, offsetof(CharacterEntry, displayName)},
        {"selection name", 0.02f, 0.4f, offsetof(CharacterEntry, displayName)},
        {"versus name", 0.04f, 0.4f, offsetof(CharacterEntry, displayName)},
        {"name over the story's freed picture", 0.06f, 0.9f, offsetof(CharacterEntry, displayName)},
        {"gallery second text", 0.02f, 0.14f, offsetof(CharacterEntry, secondText)},
        {"gallery third text", 0.02f, 0.14f, offsetof(CharacterEntry, thirdText)},
    };
    DataScanCharacters();
    int characters = 0;
    for (const CharacterEntry &e : CharacterCatalogue) {
        if (e.number == 0 || e.number == DATAGOTOCHARACTER) continue;
        characters++;
        for (const Place &place : places) {
            RwChar text[DATANAMESIZE + 1] = {0};
            std::memcpy(text, (const char *)&e + place.field, DATANAMESIZE);
            const std::string where = "character " + std::to_string(e.number) + " " + place.where + ": \"" + text + "\"";
            EXPECT_NE(text[0], '\0') << where;
            EXPECT_LE(laidOutWidth(text, place.height), place.maxWidth + kSlack) << where;
        }
    }
    EXPECT_EQ(characters, 8);
}

}  // namespace
