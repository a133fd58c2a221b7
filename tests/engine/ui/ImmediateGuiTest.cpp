#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/ui/ImmediateGui.h"
#include "tests/common/SceneFixture.h"

using namespace engine;

namespace {

// Draws a backdrop and its label every pass; throws after its texture when told to.
class Backdrop final : public Component, public GuiDrawer {
public:
    bool fail = false;
    std::shared_ptr<Texture> texture = std::make_shared<Texture>(4, 2);
    void Awake() override { Runtime::Current().System<ImmediateGui>(); }
    void OnGUI() override {
        Gui::DrawTexture({10, 20, 350, 70}, texture, false);
        if (fail) throw std::runtime_error("no style");
        GuiStyle style;
        style.bold = true;
        style.fontSize = 12;
        Gui::Label({330, 73, 20, 20}, "AD", style);
    }
};

class ImmediateGuiTest : public testing_support::SceneFixture {};

// Headless, a drawing pass runs every frame after Update and its calls are kept for reading;
// a drawer that throws loses its own calls of the pass, logged, and the others keep theirs.
TEST_F(ImmediateGuiTest, EachFrameRecordsTheDrawersCallsInOrder) {
    auto* first = GameObject::Create("First")->AddComponent<Backdrop>();
    auto* second = GameObject::Create("Second")->AddComponent<Backdrop>();
    Frames(1);
    auto& gui = runtime->System<ImmediateGui>();
    ASSERT_EQ(gui.Calls().size(), 4u);
    const GuiDrawCall& tex = gui.Calls()[0];
    EXPECT_EQ(tex.kind, GuiDrawCall::Kind::Texture);
    EXPECT_EQ(tex.rect, (Rect{10, 20, 350, 70}));
    EXPECT_EQ(tex.texture, first->texture);
    EXPECT_FALSE(tex.alphaBlend);
    const GuiDrawCall& label = gui.Calls()[1];
    EXPECT_EQ(label.kind, GuiDrawCall::Kind::Label);
    EXPECT_EQ(label.text, "AD");
    EXPECT_TRUE(label.style.bold);
    EXPECT_EQ(gui.Calls()[2].texture, second->texture);

    first->fail = true;
    second->SetEnabled(false);
    std::uint64_t passes = gui.PassCount();
    Frames(1);
    EXPECT_EQ(gui.PassCount(), passes + 1);
    EXPECT_TRUE(gui.Calls().empty()) << "the thrower's texture call is dropped, the disabled one draws nothing";
    EXPECT_TRUE(log->ContainsPart("OnGUI on 'First': no style"));

    Gui::Label({0, 0, 1, 1}, "outside");
    EXPECT_TRUE(log->ContainsPart("outside a drawing pass"));
    EXPECT_TRUE(gui.Calls().empty());
}

}  // namespace
