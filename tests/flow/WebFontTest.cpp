// The browser build ships the font cut to the characters the game's texts can hold
// (tools/web_assets.py font): every text drawn in play must find its glyphs in that cut. The
// texts are those of every scene of the build list after a few seconds, and of each mission
// played to its end by the scripted gunner (the HUD's readouts, the report of the win).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#include "engine/core/Engine.h"
#include "engine/core/Utf8.h"
#include "engine/core/World.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Gui.h"
#include "engine/ui/UiText.h"
#include "tools/gunner/Gunner.h"
#include "tools/gunner/MissionRig.h"

namespace {

const std::string kAssets = std::string(SALVO_SOURCE_DIR) + "/assets";

class Font {
public:
    explicit Font(const char* path) {
        std::ifstream in(path, std::ios::binary);
        bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        ok_ = !bytes_.empty() &&
              stbtt_InitFont(&info_, bytes_.data(), stbtt_GetFontOffsetForIndex(bytes_.data(), 0));
    }
    bool ok() const { return ok_; }
    bool has(unsigned cp) const { return stbtt_FindGlyphIndex(&info_, int(cp)) != 0; }

private:
    std::vector<unsigned char> bytes_;
    stbtt_fontinfo info_{};
    bool ok_ = false;
};

// Every text the engine holds now: the labels (shown or not: a hidden panel's text is shown
// later) and what the immediate-mode GUI drew this frame. Each kept with where it was seen.
void collect(engine::Engine& e, const std::string& where, std::map<std::string, std::string>& texts) {
    std::vector<engine::UiText*> labels;
    e.world().findComponents(labels);
    for (const engine::UiText* t : labels) texts.emplace(t->text, where);
    for (const auto& d : e.gui().textureDraws()) texts.emplace(d.text, where);
}

// The characters of `texts` the font lacks, each with one text that holds it.
std::vector<std::string> missing(const Font& font, const std::map<std::string, std::string>& texts) {
    std::set<unsigned> seen;
    std::vector<std::string> out;
    for (const auto& [text, where] : texts)
        for (std::size_t i = 0; i < text.size();) {
            const unsigned cp = engine::nextCodepoint(text, i);
            if (cp < 0x20 || !seen.insert(cp).second || font.has(cp)) continue;
            out.push_back("code point " + std::to_string(cp) + " in \"" + text + "\" (" + where + ")");
        }
    return out;
}

} // namespace

TEST(Font, TheWebFontIsCutToTheGameCharacters) {
    const Font font(SALVO_WEB_FONT);
    ASSERT_TRUE(font.ok()) << SALVO_WEB_FONT;
    for (unsigned cp : {unsigned('A'), unsigned('z'), unsigned('7'), 0xb0u, 0xb7u})
        EXPECT_TRUE(font.has(cp)) << cp;
    // No text of the game holds these: a cut that kept them kept the whole font.
    for (unsigned cp : {0xe9u, 0xc6u, 0x416u}) EXPECT_FALSE(font.has(cp)) << cp;
}

TEST(Font, EveryTextDrawnInPlayHasItsGlyphInTheWebFont) {
    const Font font(SALVO_WEB_FONT);
    ASSERT_TRUE(font.ok()) << SALVO_WEB_FONT;
    std::map<std::string, std::string> texts;
    {
        gunner::MissionRig rig(kAssets, 1);
        engine::Engine& e = rig.engine();
        ASSERT_EQ(e.scenes().loadBuildList(), "");
        for (const std::string& scene : e.scenes().buildList()) {
            ASSERT_EQ(e.scenes().loadNow(scene), "") << scene;
            for (int f = 0; f < 180; ++f) {
                rig.frame();
                collect(e, scene, texts);
            }
        }
    }
    for (int mission = 1; mission <= 4; ++mission) {
        gunner::MissionRig rig(kAssets, 1);
        ASSERT_EQ(rig.load(mission), "");
        const std::string where = "mission " + std::to_string(mission);
        gunner::Gunner g(
            rig.engine(),
            [&](engine::FrameInput in) {
                rig.frame(std::move(in));
                collect(rig.engine(), where, texts);
            },
            rig.dt());
        const gunner::Result r = g.play(600);
        EXPECT_TRUE(r.won) << where << ": the report of a win is among the texts";
        for (int f = 0; f < 120; ++f) { // the report of the end
            rig.frame();
            collect(rig.engine(), where, texts);
        }
    }
    EXPECT_GT(texts.size(), 50u) << "too few texts seen for the check to mean anything";
    const std::vector<std::string> lacking = missing(font, texts);
    EXPECT_TRUE(lacking.empty()) << "the web font lacks:\n"
                                 << [&] {
                                        std::string s;
                                        for (const auto& m : lacking) s += "  " + m + "\n";
                                        return s;
                                    }();
}
