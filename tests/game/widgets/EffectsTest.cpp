/*
 * Checks the sprite sheets, the playing of an effect and the colour programs against what is
 * really loaded and drawn. Sheet sizes are compared with the presets, an effect's end state with
 * the cell it should rest on, and each program's pixel with those drawn before it.
 */
#include "game/widgets/CSpriteAnimation.h"
#include "game/widgets/ShaderHelper.h"
#include "game/widgets/SpriteAnimationPreset.h"
#include "platform/engine/render/Image.h"
#include "support/engine/SceneFileFixture.h"

using EffectsTest = SceneFileFixture;

TEST_F(EffectsTest, EverySheetMatchesItsPreset)
{
    for (int type = 0; type < kSpriteAniTypeCount; ++type) {
        const SpriteAnimationPreset& preset = *SpriteAnimationPreset::of(SpriteAniType(type));
        const engine::Size sheet = engine::SpriteFrame::load(preset.path).getSize();
        EXPECT_NEAR(sheet.width, preset.columns() * preset.frameSize.width, 4) << preset.path;
        EXPECT_NEAR(sheet.height, preset.rows() * preset.frameSize.height, 4) << preset.path;
    }
    // One past the last type yields null and also stops the engine as failed.
    EXPECT_FALSE(SpriteAnimationPreset::of(SpriteAniType(kSpriteAniTypeCount)));
    EXPECT_EQ(engine::stopState(), engine::StopState::Failed);
}

TEST_F(EffectsTest, AnEffectPlaysItsFramesAndLeavesWithItsOwner)
{
    show("");
    auto effect = CSpriteAnimation::create(root, SpriteAniType::EnergyField1, 19);
    effect->lock();
    effect->playOnce();
    EXPECT_FALSE(effect->getNode()->isVisible());

    effect->unlock();
    effect->playOnce();
    step(70);
    // The 19th cell has index 18; with four columns that is row 4, column 2, so 2 * 256 = 512 and
    // 4 * 256 = 1024.
    EXPECT_EQ(effect->getSprite()->getFrame().getRect(), engine::Rect(512, 1024, 256, 256)) << "the 19th of 20 cells";
    EXPECT_EQ(effect->getNode()->getActionCount(), 0);
    effect.reset();
    EXPECT_EQ(root->getChildCount(), 0);
}

TEST_F(EffectsTest, EachColourProgramDrawsDifferently)
{
    show(R"(<image name="unit" src="ui/white.png" color="#808080" size="100%"/>)");
    const ShaderHelper& shaders = *ShaderHelper::getInstance();
    const auto draw = [] { return engine::Engine::get().captureFrame().at(100, 100); };

    // The first entry is the unit without a program, so a program that changes nothing fails too,
    // and the reset can be compared with it.
    std::vector<engine::Rgba> seen = {draw()};
    for (int type = 0; type <= int(MyShaderType::Sky); ++type) {
        shaders.setShader(find("unit"), MyShaderType(type));
        const engine::Rgba color = draw();
        EXPECT_EQ(std::count(seen.begin(), seen.end(), color), 0) << type;
        seen.push_back(color);
    }
    shaders.resetShader(find("unit"));
    EXPECT_EQ(draw(), seen.front());
}
