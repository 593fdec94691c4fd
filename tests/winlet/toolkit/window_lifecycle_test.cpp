// Windows' lifetimes: opening, owned windows deleted on destruction, tetherrefs to closed windows,
// the close veto, a window closed by its own command, and the quit message after the last window.

#include "toolkit_fixture.h"

#include "winlet/drawing/icon.h"
#include "winlet/drawing/os_state.h"

namespace toolkit_test {
namespace {

class WindowLifecycleTest : public ToolkitTest {
protected:
    tetherref<TestWindow> open_owned(TestWindow& owner, std::uint32_t extra_style = 0, TestWindow::Build build = {}) {
        struct Parented : TestWindow {
            Parented(TestWindow::Build build, Rect at, std::uint32_t extra) : TestWindow(std::move(build), at) {
                style |= extra;
            }
        };
        return tether_static_cast<TestWindow>(tetherref<Parented>(
            owner.open_owned_window<Parented>(L"Owned", std::move(build), Rect{400, 100, 200, 150}, extra_style)));
    }
    // True once the quit message waits in the queue.
    bool quit_posted() {
        backend->pump();
        pf::Message message;
        return !pf::get_message(message) && message.msg == pf::Msg::quit;
    }
};

TEST_F(WindowLifecycleTest, OpeningAMainWindowTitlesCountsShowsAndPaintsIt) {
    DisplaySystem::instance().app_name = L"Packlead";
    tetherref<TestWindow> w = DisplaySystem::open_main_window<TestWindow>(L"Dog Action", TestWindow::Build{});
    ASSERT_NE(w.get(), nullptr);
    ASSERT_NE(w->handle(), nullptr);
    EXPECT_EQ(w->title, L"Packlead : Dog Action");
    EXPECT_EQ(pf::get_window_text(w->handle()), L"Packlead : Dog Action");
    EXPECT_EQ(_internal::OsState::instance().window_count, 1);
    EXPECT_TRUE(_internal::OsState::instance().class_registered);
    EXPECT_EQ(DisplaySystem::instance().top_windows.size(), 1u);
    EXPECT_FALSE(w->rect.differs(Rect{0, 0, 300, 200}));
    EXPECT_EQ(w->paints, 1);
    EXPECT_EQ(pixel(*w.get(), 150, 100), pf::rgb(240, 240, 240));
    EXPECT_EQ(w->journal, Journal{});  // no opened notification for a main window
}

// A plain square picture.
class SquareIcon : public Icon {
public:
    void paint(Canvas& canvas, const Rect& area) override { canvas.fill(area, Rgb{0, 0, 200}); }
};

TEST_F(WindowLifecycleTest, TheApplicationIconBecomesTheIconOfEveryWindow) {
    SquareIcon icon;
    icon.realise();
    ASSERT_NE(icon.parms->icon, nullptr);
    DisplaySystem::instance().app_icon = &icon;
    // Window classes outlive a test's backend, so every run of this case registers one of its own.
    static int runs = 0;
    _internal::OsState::instance().class_name = L"CanvasHostWithIcon" + std::to_wstring(++runs);
    TestWindow& main = open();
    tetherref<TestWindow> owned = main.open_owned_window<TestWindow>(L"Owned", TestWindow::Build{});
    EXPECT_EQ(main.handle()->icon, icon.parms->icon);
    EXPECT_EQ(owned->handle()->icon, icon.parms->icon);
    DisplaySystem::instance().reset();  // the windows go before the icon they show
}

TEST_F(WindowLifecycleTest, AnOwnedWindowIsNotifiedOpenedAndOwnedByItsOpener) {
    TestWindow& main = open();
    tetherref<TestWindow> owned = open_owned(main);
    ASSERT_NE(owned.get(), nullptr);
    EXPECT_EQ(owned->journal, (Journal{"window notify 0"}));
    EXPECT_EQ(owned->owner, &main);
    ASSERT_EQ(main.owned_windows.size(), 1u);
    EXPECT_EQ(main.owned_windows.front().get(), owned.get());
    EXPECT_EQ(owned->title, L"The App : Owned");
    EXPECT_FALSE(owned->rect.differs(Rect{0, 0, 200, 150}));
    EXPECT_EQ(_internal::OsState::instance().window_count, 2);
}

TEST_F(WindowLifecycleTest, ClosingAnOwnedWindowNotifiesTheOwnerThenDeletesTheWindow) {
    TestWindow& main = open();
    tetherref<TestWindow> owned = open_owned(main);
    const auto address = reinterpret_cast<std::intptr_t>(static_cast<Window*>(owned.get()));
    bool alive_when_told = false;
    main.on_notify_hook = [&](NotifyCode code) {
        if (code == notify::owned_closed) alive_when_told = owned.get() != nullptr;
    };
    backend->request_close(owned->handle());
    EXPECT_TRUE(alive_when_told);
    EXPECT_EQ(owned.get(), nullptr);
    EXPECT_TRUE(main.owned_windows.empty());
    EXPECT_EQ(main.closed_info, (std::vector<std::intptr_t>{address}));
    EXPECT_EQ(main.journal, (Journal{"window notify 2"}));
    EXPECT_EQ(_internal::OsState::instance().window_count, 1);
}

TEST_F(WindowLifecycleTest, DestroyingTheOwnerDeletesItsOwnedWindowsParentedOrNot) {
    TestWindow& main = open();
    tetherref<TestWindow> free_standing = open_owned(main);
    tetherref<TestWindow> parented = open_owned(main, 1u);
    ASSERT_NE(parented.get(), nullptr);
    EXPECT_TRUE((parented->window_flags & Window::parented) != 0);
    EXPECT_EQ(parented->style & 1u, 0u);
    tetherref<TestWindow> grandchild = open_owned(*free_standing.get());
    ASSERT_EQ(_internal::OsState::instance().window_count, 4);

    pf::destroy_window(main.handle());
    EXPECT_EQ(free_standing.get(), nullptr);
    EXPECT_EQ(parented.get(), nullptr);
    EXPECT_EQ(grandchild.get(), nullptr);
    EXPECT_TRUE(main.owned_windows.empty());
    EXPECT_EQ(main.handle(), nullptr);
    // The main window object stays with the DisplaySystem until exit.
    EXPECT_EQ(DisplaySystem::instance().top_windows.front().get(), &main);
    EXPECT_EQ(_internal::OsState::instance().window_count, 0);
    EXPECT_TRUE(quit_posted());
}

TEST_F(WindowLifecycleTest, AVetoedCloseKeepsTheWindowOpen) {
    TestWindow& main = open();
    main.veto_close = true;
    backend->request_close(main.handle());
    EXPECT_NE(main.handle(), nullptr);
    EXPECT_EQ(main.journal, (Journal{"window notify 7"}));
    EXPECT_EQ(_internal::OsState::instance().window_count, 1);

    main.veto_close = false;
    backend->request_close(main.handle());
    EXPECT_EQ(main.handle(), nullptr);
    EXPECT_EQ(main.journal, (Journal{"window notify 7", "window notify 7", "window notify 1"}));
    EXPECT_TRUE(quit_posted());
}

TEST_F(WindowLifecycleTest, TheQuitMessageWaitsForTheLastWindow) {
    TestWindow& first = open();
    tetherref<TestWindow> second = DisplaySystem::open_main_window<TestWindow>(L"Second", TestWindow::Build{});
    tetherref<TestWindow> owned = open_owned(first);
    backend->request_close(first.handle());
    EXPECT_EQ(owned.get(), nullptr);
    EXPECT_EQ(_internal::OsState::instance().window_count, 1);
    backend->request_close(second->handle());
    EXPECT_EQ(_internal::OsState::instance().window_count, 0);
    EXPECT_TRUE(quit_posted());
}

// A button that closes its own window: the command runs inside the window's release dispatch,
// which must stop touching the deleted window and its controls (the sanitizer build sees it).
TEST_F(WindowLifecycleTest, AWindowClosedByItsOwnButtonIsDeletedSafely) {
    TestWindow& main = open();
    tetherref<TestWindow> owned = open_owned(main, 0, [](TestWindow& w) {
        Probe* panel = w.add("panel", Rect{10, 10, 150, 100});
        w.add<Clicker>("close", Rect{20, 20, 60, 30}, panel);
        w.on_command_hook = [&w](CommandEvent*) { pf::destroy_window(w.handle()); };
    });
    ASSERT_NE(owned.get(), nullptr);
    backend->activate(owned->handle());
    backend->click(owned->handle(), pf::Point{30, 30});
    EXPECT_EQ(owned.get(), nullptr);
    EXPECT_TRUE(main.owned_windows.empty());
    EXPECT_EQ(_internal::OsState::instance().window_count, 1);
}

// An owned window that gives up as soon as it is opened: its opened handling destroys its native
// window, which deletes the object while open_owned is still running (the sanitizer build sees any
// touch of it afterwards).
TEST_F(WindowLifecycleTest, AnOwnedWindowThatClosesItselfWhenOpenedIsDeletedSafely) {
    struct GivesUp : TestWindow {
        using TestWindow::TestWindow;
        bool on_notify(NotifyCode code, std::intptr_t info, std::int32_t detail, std::int32_t extra) override {
            const bool result = TestWindow::on_notify(code, info, detail, extra);
            if (code == notify::opened) pf::destroy_window(handle());
            return result;
        }
    };
    TestWindow& main = open();
    tetherref<GivesUp> owned =
        main.open_owned_window<GivesUp>(L"Gives up", TestWindow::Build{}, Rect{400, 100, 200, 150});
    EXPECT_EQ(owned.get(), nullptr);
    EXPECT_TRUE(main.owned_windows.empty());
    EXPECT_EQ(main.journal, (Journal{"window notify 2"}));
    EXPECT_EQ(_internal::OsState::instance().window_count, 1);
    EXPECT_EQ(backend->all_windows().size(), 1u);
}

TEST_F(WindowLifecycleTest, AWindowThatCannotBeCreatedStaysWithoutNativeWindow) {
    TestWindow& main = open();
    _internal::OsState::instance().class_name = L"NoSuchClass";
    tetherref<TestWindow> owned = open_owned(main);
    ASSERT_NE(owned.get(), nullptr);
    EXPECT_EQ(owned->handle(), nullptr);
    EXPECT_EQ(owned->journal, Journal{});
    EXPECT_EQ(_internal::OsState::instance().window_count, 1);
    // Repainting it draws nowhere.
    owned->invalidate(true);
    owned->repaint_now();
    EXPECT_EQ(owned->paints, 0);
}

}  // namespace
}  // namespace toolkit_test
