// The Cairo driver measures the headless caption font, DejaVu Sans 10 at 96 dpi, as the desktop
// does: the sizes the views' layouts were made with.

#include <gtest/gtest.h>

#include "winlet/platform/backends/headless/headless.h"
#include "winlet/platform/platform.h"

namespace Winlet::platform::testing {
namespace {

TEST(CairoText, SampleStringsMeasureAsOnTheDesktop) {
    headless::install();
    struct Case {
        const wchar_t* text;
        Size size;
    };
    const Case cases[] = {
        {L"Verb and Nounor", {108, 17}},
        {L"Verb andor Noun", {108, 17}},
        {L"TALL", {30, 17}},
        {L"Verb and Noun", {95, 17}},
        {L"W", {13, 17}},
        {L"555", {24, 17}},
        {L"W\r\nW", {13, 34}},
    };
    DcHandle screen = get_dc(nullptr);
    for (const Case& c : cases)
        EXPECT_EQ(text_extent(screen, c.text), c.size) << c.text;
    release_dc(nullptr, screen);
    EXPECT_EQ(caption_font(), (FontSpec{"DejaVu Sans", 10}));
}

}  // namespace
}  // namespace Winlet::platform::testing
