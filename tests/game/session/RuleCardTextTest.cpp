// The rule cards' words on the shipped card at 800 x 600: every title on one line inside its box, every text
// wrapped inside the card and above its OK, for every loss that has a card and every official mission's own
// card (the game folder's par table); and every mission's note on its line under the mission lists' titles. The real interface
// (layouts, ui.lua, UI manager) on the recording renderer.
#include <fstream>

#include "../../ui/ShippedUiFixture.h"
#include "game/objects/CItem.h"
#include "game/objects/CNode.h"
#include "game/progress/ParTimes.h"
#include "game/session/RuleCards.h"
#include "ui/DisplayWidgets.h"

namespace th {
namespace {

class RuleCardTextTest : public ShippedUiFixture {
protected:
    // The card as the game fills it in; failures name the card.
    void ExpectFits(const std::string& title, const std::string& text) {
        auto* titleText = Find<uiText>("RuleCardTitle");
        auto* body = Find<uiText>("RuleCardText");
        ASSERT_TRUE(titleText && body);
        titleText->SetText(title.c_str());
        body->SetText(text.c_str());
        ui.UpdateLayout();
        const UIRect card = Find("RuleCard")->GetRect(), ok = Find("RuleCardOk")->GetRect();
        float w = 0, h = 0;
        ASSERT_EQ(titleText->Lines().size(), 1u) << title;
        EXPECT_EQ(titleText->Lines()[0], title) << "the title is cut";
        renderer.MeasureText(title.c_str(), -1, w, h, titleText->GetFont());
        EXPECT_LE(titleText->GetRect().left + w, titleText->GetRect().right) << "\"" << title << "\" runs past its box";
        float y = body->GetRect().top;
        for (const std::string& line : body->Lines()) {
            renderer.MeasureText(line.c_str(), -1, w, h, body->GetFont());
            EXPECT_LE(body->GetRect().left + w, card.right - 8) << title << ": \"" << line << "\" runs past the card";
            y += h;
        }
        EXPECT_LE(y, ok.top) << title << ": \"" << text << "\" runs into OK";
    }
};

TEST_F(RuleCardTextTest, EveryCardFitsItsWindow) {
    Lua("RuleCard:Show()");
    int losses = 0;
    for (int item = 0; item < kItemKindCount; ++item)
        for (int node = KindNone; node <= KindAssembly; ++node) {
            RuleCards::Card card;
            if (!RuleCards::CardForLoss(item, node, card)) continue;
            ++losses;
            ExpectFits(card.title, card.text);
        }
    EXPECT_GE(losses, 10) << "every wrong machine and every part at the assembly has a card";

    std::ifstream in(std::string(GAME_DIR) + "/Map/Par.txt", std::ios::binary);
    const std::string parText{std::istreambuf_iterator<char>(in), {}};
    ParTable table;
    std::string error;
    ASSERT_TRUE(ParseParTimes(parText, table, error)) << error;
    int missions = 0;
    for (const auto& [name, par] : table) {
        if (par.card.picture.empty()) continue;
        ++missions;
        ExpectFits("New in this mission", par.card.text);
    }
    EXPECT_GE(missions, 10);
    Lua("RuleCard:Hide()");

    // Each mission's note, on the line under the mission lists' titles.
    for (const char* window : {"Start", "Survival"}) {
        Lua(std::string(window) + ":Show()");
        auto* line = Find<uiText>((std::string(window) + "PanelHint").c_str());
        ASSERT_NE(line, nullptr) << window;
        const UIRect panel = Find((std::string(window) + "Panel").c_str())->GetRect();
        for (const auto& [name, par] : table) {
            line->SetText(par.note.c_str());
            ui.UpdateLayout();
            float w = 0, h = 0;
            for (const std::string& l : line->Lines()) {
                renderer.MeasureText(l.c_str(), -1, w, h, line->GetFont());
                EXPECT_LE(line->GetRect().left + w, panel.right - 8) << name << ": \"" << l << "\" runs past the panel";
            }
            EXPECT_LE(line->Lines().size(), 1u) << name;
        }
        Lua(std::string(window) + ":Hide()");
    }
}

} // namespace
} // namespace th
