/*
 * Checks when the shared control block behind an owning anchor_ptr and its tetherref watchers is
 * created, counted and freed. The block appears when an object is first watched, records whether
 * the object is alive and how many watchers hold it, and goes once the object is dead and no
 * watcher is left. A watcher of a dead object keeps its hold until it is asked for the object,
 * reset, reassigned, moved from or destroyed. The tests therefore read counts through
 * control_block(), which leaves that hold alone, and the order of their checks matters.
 */
#include "model/tether.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

struct Item {
    int value = 0;
    explicit Item(int v) : value(v) {}
};

// Blocks currently allocated, relative to the start of the test.
class TetherTest : public ::testing::Test {
protected:
    std::int64_t blocks() const { return tether_block::live_count() - base_; }

private:
    // Taken when the fixture is built, before the test body runs, so blocks that already exist do
    // not count.
    std::int64_t base_ = tether_block::live_count();
};

TEST_F(TetherTest, OwnerDestroyedWithTwoWatchersLeavesTheBlockToThem) {
    tetherref<Item> first;
    tetherref<Item> second;
    {
        anchor_ptr<Item> owner(new Item(7));
        first.watch(owner);
        second.watch(owner);
        ASSERT_EQ(owner.control_block(), first.control_block());
        EXPECT_EQ(owner.control_block()->watchers, 2);
        EXPECT_EQ(first.get()->value, 7);
    }
    // Kept raw to read the count after one watcher lets go; it is valid only while second still
    // holds the block.
    tether_block* block = second.control_block();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->alive, 0);
    EXPECT_EQ(blocks(), 1);

    // Asking a dead reference for its object drops its hold, so the count falls from 2 to 1 here.
    EXPECT_EQ(first.get(), nullptr);
    EXPECT_EQ(first.control_block(), nullptr);
    EXPECT_EQ(block->watchers, 1);
    EXPECT_EQ(blocks(), 1);

    // The last hold goes and the block with it: block dangles from here on, so only the live count
    // is checked.
    second.reset();
    EXPECT_EQ(blocks(), 0);
    EXPECT_EQ(second.get(), nullptr);
}

TEST_F(TetherTest, OwnerDestroyedAfterAllWatchersLetGoFreesTheBlockAtOnce) {
    // Held by unique_ptr so that the owner can be destroyed in the middle of the test.
    auto owner = std::make_unique<anchor_ptr<Item>>(new Item(1));
    {
        tetherref<Item> watcher(*owner);
        EXPECT_EQ(blocks(), 1);
    }
    // A live block without watchers stays until its object dies.
    EXPECT_EQ(blocks(), 1);
    EXPECT_EQ(owner->control_block()->watchers, 0);
    owner.reset();
    EXPECT_EQ(blocks(), 0);
}

TEST_F(TetherTest, WatchingAnEmptyOwnerCreatesNoBlock) {
    anchor_ptr<Item> empty;
    tetherref<Item> watcher;
    watcher.watch(empty);
    EXPECT_EQ(watcher.get(), nullptr);
    EXPECT_EQ(watcher.control_block(), nullptr);
    EXPECT_EQ(blocks(), 0);
}

TEST_F(TetherTest, CopiesOfLiveReferencesCountAndCopiesOfDeadOnesAreEmpty) {
    auto owner = std::make_unique<anchor_ptr<Item>>(new Item(3));
    tetherref<Item> original(*owner);
    tetherref<Item> copy = original;
    EXPECT_EQ(copy.get(), owner->get());
    EXPECT_EQ(owner->control_block()->watchers, 2);
    // Leaves original as the only watcher, hence the count of 1 after the owner dies.
    copy.reset();

    owner.reset();
    tether_block* dead = original.control_block();
    ASSERT_NE(dead, nullptr);
    EXPECT_EQ(dead->watchers, 1);

    tetherref<Item> from_dead(original);
    EXPECT_EQ(from_dead.control_block(), nullptr);
    EXPECT_EQ(dead->watchers, 1);

    // Assigning a dead source also makes the target let go of what it held.
    anchor_ptr<Item> other(new Item(4));
    tetherref<Item> target(other);
    // The count of other's block goes from 1 to 0, but that block stays because its object is
    // alive.
    target = original;
    EXPECT_EQ(target.get(), nullptr);
    EXPECT_EQ(other.control_block()->watchers, 0);
    EXPECT_EQ(dead->watchers, 1);
}

TEST_F(TetherTest, AssigningAReferenceToTheSameBlockKeepsTheCountRight) {
    anchor_ptr<Item> owner(new Item(5));
    tetherref<Item> a(owner);
    tetherref<Item> b(owner);
    a = b;
    EXPECT_EQ(owner.control_block()->watchers, 2);
    tetherref<Item>& same = a;  // through a reference, so that the compiler takes it as meant
    a = same;
    EXPECT_EQ(owner.control_block()->watchers, 2);
    EXPECT_EQ(a.get()->value, 5);
}

TEST_F(TetherTest, WatchingTwiceSharesOneBlock) {
    anchor_ptr<Item> owner(new Item(2));
    tetherref<Item> a;
    tetherref<Item> b;
    a.watch(owner);
    b.watch(owner);
    EXPECT_EQ(blocks(), 1);
    EXPECT_EQ(a.control_block(), b.control_block());
    EXPECT_EQ(owner.control_block()->watchers, 2);
    EXPECT_TRUE(a == b);
    // Watching again from the same reference does not count it twice.
    a.watch(owner);
    EXPECT_EQ(owner.control_block()->watchers, 2);
}

TEST_F(TetherTest, ErasingFromTheMiddleOfAVectorKillsOnlyTheErasedObject) {
    std::vector<anchor_ptr<Item>> owners;
    for (int i = 0; i < 10; ++i)
        owners.emplace_back(new Item(i));
    std::vector<tetherref<Item>> watchers(10);
    for (int i = 0; i < 10; ++i)
        watchers[static_cast<std::size_t>(i)].watch(owners[static_cast<std::size_t>(i)]);

    // The owners behind the gap move down one place, and each block must travel with its object:
    // item 4 ends up in slot 3.
    owners.erase(owners.begin() + 3);

    EXPECT_EQ(watchers[3].get(), nullptr);
    for (int i = 0; i < 10; ++i) {
        if (i == 3) continue;
        Item* item = watchers[static_cast<std::size_t>(i)].get();
        ASSERT_NE(item, nullptr) << i;
        EXPECT_EQ(item->value, i);
        EXPECT_EQ(item, owners[static_cast<std::size_t>(i < 3 ? i : i - 1)].get());
    }
    // Watchers that moved with their objects still share the owners' blocks.
    EXPECT_EQ(owners[3].control_block(), watchers[4].control_block());
}

TEST_F(TetherTest, ResetWithANewObjectKillsTheOldOneAndStartsWithoutABlock) {
    anchor_ptr<Item> owner(new Item(1));
    tetherref<Item> old_watcher(owner);
    // The old block outlives its object through old_watcher; the get() below releases it, which is
    // why no block is left at the end.
    owner.reset(new Item(2));
    EXPECT_EQ(old_watcher.get(), nullptr);
    EXPECT_EQ(owner.control_block(), nullptr);
    EXPECT_EQ(owner->value, 2);
    EXPECT_EQ(blocks(), 0);
}

TEST_F(TetherTest, MovedReferencesHandOverTheirHold) {
    auto owner = std::make_unique<anchor_ptr<Item>>(new Item(9));
    tetherref<Item> source(*owner);
    tetherref<Item> moved(std::move(source));
    EXPECT_EQ(moved.get()->value, 9);
    EXPECT_EQ(source.control_block(), nullptr);
    EXPECT_EQ((*owner).control_block()->watchers, 1);

    owner.reset();
    // Moving from a dead reference gives an empty one and also ends the source's hold: moved is
    // still in scope, yet no block remains.
    tetherref<Item> from_dead(std::move(moved));
    EXPECT_EQ(from_dead.control_block(), nullptr);
    EXPECT_EQ(blocks(), 0);
}

// The virtual destructor lets an owner of Base delete a Derived correctly.
struct Base {
    virtual ~Base() = default;
    int tag = 1;
};
struct Derived : Base {
    int extra = 2;
};

TEST_F(TetherTest, DerivedObjectsCanBeOwnedAndWatchedThroughTheirBase) {
    anchor_ptr<Base> owner(anchor_ptr<Derived>(new Derived));
    tetherref<Base> base(owner);
    // The cast reference is a second watcher on the same block, so the count becomes 2.
    tetherref<Derived> derived = tether_static_cast<Derived>(base);
    ASSERT_NE(derived.get(), nullptr);
    EXPECT_EQ(derived.get()->extra, 2);
    EXPECT_EQ(owner.control_block()->watchers, 2);
    owner.reset();
    EXPECT_FALSE(derived);
    EXPECT_EQ(tether_static_cast<Derived>(base).control_block(), nullptr);
}

}  // namespace
