// The render scale follows the frame budget: down a step while frames run long and each step helps, back
// up once they keep to it, never stuck low when the pixels were not the cost, and not see-sawing.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "engine/platform/dynamic_resolution.h"

namespace kv::test {
namespace {

// A device: the time a frame takes at a render scale. A display showing at most 60 frames a second never
// shows one faster than that.
using Device = std::function<double(float scale)>;
double Shown(double seconds) { return std::max(seconds, 1.0 / 60); }

// Plays `seconds` of frames; the scales seen at each change.
std::vector<float> Play(DynamicResolution& d, const Device& device, double seconds) {
    std::vector<float> changes;
    for (double t = 0; t < seconds;) {
        const double frame = device(d.Scale());
        t += frame;
        if (d.AddFrame(frame)) changes.push_back(d.Scale());
    }
    return changes;
}

// The filling of pixels costs with their number (the scale squared) on top of a fixed part.
Device PixelBound(double fixedMs, double pixelsMsAtFull) {
    return [=](float s) { return Shown((fixedMs + pixelsMsAtFull * s * s) / 1000); };
}

TEST(DynamicResolutionTest, FollowsTheBudgetDownAndBackUp) {
    struct Case {
        const char* what;
        Device device;
        float settlesAt;
    };
    const Case cases[] = {
        {"frames within the budget keep the full scale", PixelBound(4, 10), 1.0f},
        // 30 ms at full, 4 + 26 * 0.75^2 = 18.6 ms: within 1.2 x 16.7 at three quarters.
        {"long frames step down until they fit", PixelBound(4, 26), 0.75f},
        {"a device far too slow ends at the floor", PixelBound(10, 200), 0.5f},
    };
    for (const Case& c : cases) {
        DynamicResolution d;
        Play(d, c.device, 60);
        EXPECT_FLOAT_EQ(d.Scale(), c.settlesAt) << c.what;
    }

    // The load goes away (another app closes): the scale comes back to full.
    DynamicResolution d;
    Play(d, PixelBound(4, 26), 30);
    ASSERT_LT(d.Scale(), 1.0f);
    Play(d, PixelBound(4, 10), 60);
    EXPECT_FLOAT_EQ(d.Scale(), 1.0f);
}

TEST(DynamicResolutionTest, AntiAliasingIsTheFirstThingGivenUp) {
    DynamicResolutionOptions withSamples;
    withSamples.antiAliasing = true;
    // Samples cost 80 % on top of the pixels: 4 + 12 = 16 ms without them, 25.6 ms with them.
    const auto device = [](const DynamicResolution& d, double fixedMs, double pixelsMs) -> Device {
        return [&d, fixedMs, pixelsMs](float s) {
            return Shown((fixedMs + pixelsMs * s * s * (d.AntiAliasing() ? 1.8 : 1.0)) / 1000);
        };
    };
    DynamicResolution d(withSamples);
    EXPECT_TRUE(d.AntiAliasing());
    Play(d, device(d, 4, 12), 60);
    EXPECT_FALSE(d.AntiAliasing());
    EXPECT_FLOAT_EQ(d.Scale(), 1.0f);  // the scale was never needed

    // Far too slow: anti-aliasing goes, then the scale steps down to its floor; once the load is gone
    // both come back.
    DynamicResolution slow(withSamples);
    Play(slow, device(slow, 10, 120), 60);  // 226 ms a frame with samples, 40 at the floor
    EXPECT_FALSE(slow.AntiAliasing());
    EXPECT_FLOAT_EQ(slow.Scale(), 0.5f);
    Play(slow, [](float) { return 1.0 / 60; }, 120);
    EXPECT_TRUE(slow.AntiAliasing());
    EXPECT_FLOAT_EQ(slow.Scale(), 1.0f);
}

TEST(DynamicResolutionTest, AStepThatDoesNotHelpIsTakenBackAndNotRetriedAtOnce) {
    // 30 ms a frame whatever the scale: the game's code, or a display at 30 Hz.
    DynamicResolution d;
    const std::vector<float> changes = Play(d, [](float) { return 0.030; }, 60);
    ASSERT_GE(changes.size(), 2u);
    EXPECT_FLOAT_EQ(changes[0], 0.875f);
    EXPECT_FLOAT_EQ(changes[1], 1.0f);
    // Held for about 30 s after each useless step: a minute sees at most two tries.
    EXPECT_LE(changes.size(), 4u);
    EXPECT_FLOAT_EQ(d.Scale(), 1.0f);
}

TEST(DynamicResolutionTest, StepsUpThatRunLongAreTriedLessAndLessOften) {
    // Just over the budget at full, well within it one step down: the step up fails each time.
    DynamicResolution d;
    const Device device = PixelBound(4, 17);  // 21 ms at full, 17 ms at 0.875
    const std::vector<float> changes = Play(d, device, 600);
    int ups = 0;
    for (size_t i = 1; i < changes.size(); ++i) ups += changes[i] > changes[i - 1];
    // Waits of 3, 6, 12, 24, 48 and then 60 seconds: about a dozen tries in ten minutes, not hundreds.
    EXPECT_GE(ups, 3);
    EXPECT_LE(ups, 16);
    EXPECT_FLOAT_EQ(d.Scale(), changes.back());
}

TEST(DynamicResolutionTest, GapsBetweenFramesAreNotFramesOfPlay) {
    DynamicResolution d;
    // A hidden page or a scene load: one long gap among good frames changes nothing.
    for (int i = 0; i < 600; ++i) EXPECT_FALSE(d.AddFrame(i % 100 == 50 ? 2.0 : 1.0 / 60));
    EXPECT_FALSE(d.AddFrame(0));
    EXPECT_FALSE(d.AddFrame(std::nan("")));
    EXPECT_FLOAT_EQ(d.Scale(), 1.0f);
    EXPECT_EQ(d.StepsDown(), 0);
}

}  // namespace
}  // namespace kv::test
