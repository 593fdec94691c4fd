// EditField and EditView: where the native edit box goes, the frame, creation in the disabled
// state, and Tab out of an edit box moving the toolkit's focus.

#include "winlet/controls/edit_field.h"

#include <gtest/gtest.h>

#include "host_window.h"
#include "winlet/controls/button.h"
#include "winlet/controls/edit_view.h"
#include "winlet/drawing/os_state.h"

namespace Winlet::testing {
namespace {

namespace pf = platform;

constexpr Rgb black{0, 0, 0};
constexpr Rgb grey{240, 240, 240};

class EditTest : public ControlsTest {
protected:
    // The rectangle's outline (its corners and the middles of two sides) has the colour.
    void expect_frame(const Rect& r, Rgb colour) {
        for (const auto& [x, y] : {std::pair{r.x, r.y},
                                   {r.x + r.w - 1, r.y},
                                   {r.x, r.y + r.h - 1},
                                   {r.x + r.w - 1, r.y + r.h - 1},
                                   {r.x + r.w / 2, r.y},
                                   {r.x, r.y + r.h / 2}}) {
            SCOPED_TRACE(::testing::Message() << "at (" << x << ", " << y << ")");
            EXPECT_EQ(at(x, y), colour);
        }
    }
    pf::headless::EditState edit(pf::WindowHandle h) { return backend->edit_state(h); }
};

// A single-line field's edit box is one line of the font high ("Verb and Noun": 17 pixels with the
// Cairo driver), vertically centred, three pixels in from each side, inside a frame one pixel
// outside it; a multi-line one fills the area less a pixel on each side and has no frame.
struct FieldCase {
    const char* name;
    std::uint32_t style;
    Rect area;
    bool framed;  // a frame one pixel outside the edit box
};

pf::Bounds edit_box_of(const Rect& area, bool multiline) {
    if (multiline) return {area.x + 1, area.y + 1, area.x + area.w - 1, area.y + area.h - 1};
    const int line = font_sizes().line;
    const int top = area.y + (area.h - line) / 2;
    return {area.x + 3, top, area.x + area.w - 3, top + line};
}

class EditFieldGeometryTest : public EditTest, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(EditFieldGeometryTest, PlacesTheEditBoxAndItsFrame) {
    const FieldCase& c = GetParam();
    EditField& field = host().add<EditField>(c.area);
    field.edit_style = c.style;
    EXPECT_EQ(field.handle(), nullptr);
    host().relayout();
    ASSERT_NE(field.handle(), nullptr);
    const pf::Bounds box = edit_box_of(c.area, (c.style & pf::es_multiline) != 0);
    EXPECT_EQ(edit(field.handle()).rect, box);

    const Rect frame{box.left - 1, box.top - 1, box.width() + 2, box.height() + 2};
    expect_frame(frame, c.framed ? black : grey);
    expect_frame(c.area, grey);  // the area itself is only filled
}

INSTANTIATE_TEST_SUITE_P(Layouts, EditFieldGeometryTest,
                         ::testing::Values(FieldCase{"single_line", 0, Rect{10, 10, 200, 30}, true},
                                           FieldCase{"single_line_tall", pf::es_number, Rect{10, 10, 200, 41}, true},
                                           FieldCase{"multiline", pf::es_multiline, Rect{10, 10, 200, 30}, false}),
                         [](const ::testing::TestParamInfo<FieldCase>& info) { return std::string(info.param.name); });

TEST_F(EditTest, EditBoxIsCreatedOnceWithTextStyleAndFontAndFollowsTheControl) {
    EditField& field = host().add<EditField>(Rect{10, 10, 200, 30});
    field.configure(L"42", L"digits", true, pf::es_number | pf::es_right);
    host().relayout();
    const pf::WindowHandle first = field.handle();
    ASSERT_NE(first, nullptr);
    const pf::headless::EditState state = edit(first);
    EXPECT_EQ(state.text, L"42");
    EXPECT_EQ(state.style, pf::es_number | pf::es_right | pf::ws_child | pf::ws_visible);
    EXPECT_TRUE(state.enabled);
    EXPECT_EQ(state.font, _internal::toolkit_font());
    EXPECT_EQ(pf::get_user_data(first), &field);

    host().place(field, Rect{50, 100, 120, 30});
    host().relayout();
    EXPECT_EQ(field.handle(), first);
    EXPECT_EQ(backend->edits_of(handle()).size(), 1u);
    EXPECT_EQ(edit(first).rect, edit_box_of(Rect{50, 100, 120, 30}, false));

    field.set_text(L"7");
    EXPECT_EQ(edit(first).text, L"7");
    field.configure(L"99", field.tooltip, true, field.edit_style);
    EXPECT_EQ(edit(first).text, L"99");
    EXPECT_EQ(field.tooltip, L"digits");
}

TEST_F(EditTest, DisabledFieldHasNoFrameAndADisabledEditBox) {
    EditField& enabled = host().add<EditField>(Rect{10, 10, 200, 30});
    EditField& disabled = host().add<EditField>(Rect{10, 50, 200, 30});
    Panel& panel = host().add<Panel>(Rect{10, 90, 220, 50});
    EditField& in_disabled_panel = panel.add<EditField>(Rect{15, 100, 200, 30});
    disabled.set_enabled(false);
    panel.set_enabled(false);
    host().relayout();

    EXPECT_TRUE(edit(enabled.handle()).enabled);
    // The frame lies one pixel around the edit box.
    auto frame_of = [](const Rect& area) {
        const pf::Bounds box = edit_box_of(area, false);
        return Rect{box.left - 1, box.top - 1, box.width() + 2, box.height() + 2};
    };
    expect_frame(frame_of(Rect{10, 10, 200, 30}), black);
    for (EditField* field : {&disabled, &in_disabled_panel}) {
        ASSERT_NE(field->handle(), nullptr);
        EXPECT_FALSE(edit(field->handle()).enabled);
        expect_frame(frame_of(field->rect), grey);
    }
}

// The same holds for the read-only view: disabled at its first paint, it draws no frame and starts
// with a disabled edit box.
TEST_F(EditTest, DisabledViewHasNoFrameAndADisabledEditBox) {
    EditView& view = host().add<EditView>(Rect{20, 20, 300, 200});
    view.set_enabled(false);
    host().relayout();
    ASSERT_NE(view.handle(), nullptr);
    EXPECT_FALSE(edit(view.handle()).enabled);
    expect_frame(Rect{20, 20, 300, 200}, grey);
}

struct ViewCase {
    const char* name;
    std::uint32_t edit_style;
    bool framed;
};

class EditViewTest : public EditTest, public ::testing::WithParamInterface<ViewCase> {};

TEST_P(EditViewTest, CoversTheAreaInsideItsFrame) {
    EditView& view = host().add<EditView>(Rect{20, 20, 300, 200});
    view.edit_style = GetParam().edit_style;
    view.text = L"A long text.\r\nIts second line.";
    host().relayout();
    ASSERT_NE(view.handle(), nullptr);
    const pf::headless::EditState state = edit(view.handle());
    EXPECT_EQ(state.rect, (pf::Bounds{21, 21, 319, 219}));
    EXPECT_EQ(state.text, view.text);
    EXPECT_EQ(state.style,
              pf::ws_child | pf::ws_visible | pf::ws_vscroll | pf::es_readonly | pf::es_autovscroll | pf::es_multiline);
    expect_frame(Rect{20, 20, 300, 200}, GetParam().framed ? black : grey);
}

INSTANTIATE_TEST_SUITE_P(Frames, EditViewTest,
                         ::testing::Values(ViewCase{"framed", 0, true},
                                           ViewCase{"multiline_bit_unframed", pf::es_multiline, false}),
                         [](const ::testing::TestParamInfo<ViewCase>& info) { return std::string(info.param.name); });

TEST_F(EditTest, TabInAnEditBoxMovesTheToolkitFocus) {
    EditField& first = host().add<EditField>(Rect{10, 10, 200, 30});
    EditField& second = host().add<EditField>(Rect{10, 50, 200, 30});
    Button& button = host().add<Button>(Rect{10, 90, 100, 26});
    first.configure(L"", L"", true, pf::es_number);
    second.configure(L"", L"", true, 0);
    host().relayout();

    // Becoming the focused control hands the keyboard to the edit box.
    host().set_focus(&first);
    EXPECT_EQ(pf::get_focus(), first.handle());
    backend->type(L"12x");
    EXPECT_EQ(edit(first.handle()).text, L"12");

    // Tab from one edit box ends in the next one's edit box, and no Tab is typed.
    backend->key(pf::vk::tab, L'\t');
    EXPECT_EQ(host().focused_control, &second);
    EXPECT_EQ(pf::get_focus(), second.handle());
    EXPECT_EQ(edit(first.handle()).text, L"12");

    // Tab to a button leaves the keyboard with the window, so that Enter clicks the button.
    backend->key(pf::vk::tab, L'\t');
    EXPECT_EQ(host().focused_control, &button);
    EXPECT_TRUE(button.has_flag(Control::focused));
    EXPECT_EQ(pf::get_focus(), handle());
    EXPECT_EQ(edit(second.handle()).text, L"");
    EXPECT_EQ(at(11, 91), (Rgb{120, 120, 120}));  // the button's focus frame
    backend->key(pf::vk::enter, L'\r');
    EXPECT_EQ(host().commands, std::vector<Control*>{&button});

    // And Tab on the button wraps around into the first edit box again.
    backend->key(pf::vk::tab, L'\t');
    EXPECT_EQ(host().focused_control, &first);
    EXPECT_EQ(pf::get_focus(), first.handle());
}

// Tab in the edit box of a control that may not take the toolkit focus (not focusable, or disabled
// itself or through its parent) leaves the focused control as it is, but still takes the keyboard
// out of the edit box to the window, and the Tab is not typed.
TEST_F(EditTest, TabInAnIneligibleEditBoxOnlyGivesTheKeyboardToTheWindow) {
    Button& button = host().add<Button>(Rect{10, 10, 100, 26});
    EditField& not_focusable = host().add<EditField>(Rect{10, 50, 200, 30});
    EditField& disabled = host().add<EditField>(Rect{10, 90, 200, 30});
    Panel& panel = host().add<Panel>(Rect{10, 130, 220, 50});
    EditField& in_disabled_panel = panel.add<EditField>(Rect{15, 140, 200, 30});
    Button& after = host().add<Button>(Rect{10, 190, 100, 26});
    disabled.configure(L"", L"", true, 0);
    in_disabled_panel.configure(L"", L"", true, 0);
    host().relayout();
    disabled.set_enabled(false);
    panel.set_enabled(false);
    host().set_focus(&button);
    ASSERT_EQ(host().focused_control, &button);

    for (EditField* field : {&not_focusable, &disabled, &in_disabled_panel}) {
        SCOPED_TRACE(field == &not_focusable ? "not focusable" : field == &disabled ? "disabled" : "disabled parent");
        pf::set_focus(field->handle());
        ASSERT_EQ(pf::get_focus(), field->handle());
        pf::send_message(field->handle(), pf::Msg::character, pf::vk::tab, 0);
        EXPECT_EQ(host().focused_control, &button);
        EXPECT_FALSE(after.has_flag(Control::focused));
        EXPECT_EQ(pf::get_focus(), handle());
        EXPECT_EQ(edit(field->handle()).text, L"");
    }
}

TEST_F(EditTest, EditBoxDestroyedWithItsWindowIsForgotten) {
    EditField& field = host().add<EditField>(Rect{10, 10, 200, 30});
    EditView& view = host().add<EditView>(Rect{10, 50, 200, 100});
    host().relayout();
    ASSERT_NE(field.handle(), nullptr);
    ASSERT_NE(view.handle(), nullptr);
    backend->request_close(handle());
    EXPECT_EQ(window->handle(), nullptr);
    // The controls outlive the native window (a main window stays until exit); their handles
    // must not point at the destroyed edit boxes.
    EXPECT_EQ(field.handle(), nullptr);
    EXPECT_EQ(view.handle(), nullptr);
    field.set_text(L"late");
    EXPECT_EQ(field.text, L"late");
}

}  // namespace
}  // namespace Winlet::testing
