/*
 * Plays a short clip written on the spot and checks position, picture and the order of events.
 * Events are gathered as the digits of their enum values, and they arrive during later steps, not
 * inside play.
 */
#include "platform/engine/ui/VideoPlayer.h"

#include "platform/engine/render/Image.h"
#include "platform/engine/services/Files.h"
#include "support/engine/SceneFileFixture.h"

using namespace engine;
using ui::VideoPlayer;

class VideoPlayerTest : public SceneFileFixture {
protected:
    void SetUp() override
    {
        SceneFileFixture::SetUp();
        show("");
        player = root->add<VideoPlayer>();
        player->setOnEvent([this](VideoPlayer*, VideoPlayer::Event event) { events += std::to_string(int(event)); });
    }

    // One second of uncompressed white.
    static std::string writeClip()
    {
        // Ten frames at 10 a second. With C444 a 16 x 16 frame has 256 bytes of brightness and
        // twice 256 of colour; 235 is white in video range and 128 is no colour.
        std::string clip = "YUV4MPEG2 W16 H16 F10:1 Ip A1:1 C444\n";
        for (int frame = 0; frame < 10; ++frame)
            clip += "FRAME\n" + std::string(256, char(235)) + std::string(512, char(128));
        const std::string path = Files::writablePath() + "clip.y4m";
        Files::write(path, clip);
        return path;
    }

    VideoPlayer* player = nullptr;
    std::string events;
};

TEST_F(VideoPlayerTest, PlaysPausesSeeksAndCompletes)
{
    player->setFileName(writeClip());
    player->setSize({4000, 4000});
    player->play();
    EXPECT_EQ(events, "");
    step(12);
    // More than 240 shows that the video's 235 is stretched to full white. The player is far
    // larger than the window, so the corner lies in it.
    EXPECT_GT(Engine::get().captureFrame().at(10, 10).g, 240);
    player->pause();
    step(100);
    // Twelve steps are 0.2 seconds, and the hundred paused ones add nothing.
    EXPECT_NEAR(player->getCurrentPosition(), 0.2f, 0.02f);
    player->seekTo(0.9f);
    step(20);
    EXPECT_NEAR(player->getCurrentPosition(), 1, 0.01f);
    player->stop();
    step();
    // The seek sets the paused player going again, hence the second 0; then it completes with 3
    // and stops with 2. A file that cannot be opened gives the 3 alone.
    EXPECT_EQ(events, "01032");
}

TEST_F(VideoPlayerTest, AFileThatCannotBePlayedCompletes)
{
    player->setFileName("video/absent.mp4");
    player->play();
    step();
    EXPECT_EQ(events, "3");
    EXPECT_NE(takeProblems(), "");
}
