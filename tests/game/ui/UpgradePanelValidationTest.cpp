// The upgrade rows' and panel buttons' content rules, checked when their scene loads.
#include <gtest/gtest.h>

#include "tests/support/EngineFixture.h"

namespace {

// Each case puts one faulty component on an object whose other parts are complete, loads the scene
// and expects the load to fail. The reported errors are compared as a whole list, so a second
// message or a changed wording fails the case just as a missing one does.
class UpgradePanelValidationTest : public testing_support::EngineFixture {};

TEST_F(UpgradePanelValidationTest, RowsWithoutButtonLabelOrFiveIndicatorsAreContentErrors) {
    struct Case {
        const char* component;
        const char* expected;  // the one error, after "<file>: Row: "
    };
    // Every case breaks a single rule. The indicator lists name the same image five times, which
    // is accepted because the rule counts entries; two entries are too few. "PlayerSped" matches
    // none of the six upgrade names, and the error lists them.
    const Case cases[] = {
        {R"({"type": "UpgradeHandler", "priceLabel": "Row/Price",
             "indicators": ["Row/I", "Row/I", "Row/I", "Row/I", "Row/I"]})",
         "UpgradeHandler.upgradeButton: not set: name the object with the row's buy UiButton"},
        {R"({"type": "UpgradeHandler", "upgradeButton": "Row/Buy",
             "indicators": ["Row/I", "Row/I", "Row/I", "Row/I", "Row/I"]})",
         "UpgradeHandler.priceLabel: not set: name the object with the row's price UiText"},
        {R"({"type": "UpgradeHandler", "upgradeButton": "Row/Buy", "priceLabel": "Row/Price",
             "indicators": ["Row/I", "Row/I"]})",
         "UpgradeHandler.indicators: list one UiImage per level, 5 in all; got 2"},
        {R"({"type": "UpgradeHandler", "upgradeType": "PlayerSped", "upgradeButton": "Row/Buy",
             "priceLabel": "Row/Price", "indicators": ["Row/I", "Row/I", "Row/I", "Row/I",
             "Row/I"]})",
         "UpgradeHandler.upgradeType: expected one of EmployeeSpeed, EmployeeCapacity, "
         "EmployeeAmount, PlayerSpeed, PlayerCapacity, Profit, got \"PlayerSped\""},
        {R"({"type": "PanelButton"})",
         "PanelButton.panel: not set: name the panel's root object this button shows or hides"},
    };
    for (const Case& c : cases) {
        UseContent({"Panel"});
        // The component under test is spliced in after a UiRect and a UiButton, and the children
        // supply a buy button, a price text and an image. Paths such as "Row/Buy" therefore
        // resolve, and only the intended fault remains.
        WriteContent("scenes/Panel.json", std::string(R"({"objects": [{"name": "Row",
            "components": [{"type": "UiRect"}, {"type": "UiButton"}, )") +
                                              c.component + R"(], "children": [
            {"name": "Buy", "components": [{"type": "UiRect"}, {"type": "UiButton"}]},
            {"name": "Price", "components": [{"type": "UiRect"}, {"type": "UiText"}]},
            {"name": "I", "components": [{"type": "UiRect"}, {"type": "UiImage"}]}]}]})");
        EXPECT_FALSE(runtime->LoadSceneNow(0)) << c.component;
        EXPECT_EQ(
            content->LastErrors(),
            std::vector<std::string>{contentDir.Path() + "/scenes/Panel.json: Row: " + c.expected});
    }
}

}  // namespace
