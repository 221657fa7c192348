/*
 * Tests PtrList, a growable array of untyped pointers, and DynList<T>, which binds to a PtrList
 * reference and whose delete operations destroy elements as T. Capacity grows in steps of 256 and
 * never shrinks, lookups and removals work by index or by value, and Move clamps its target. The
 * Tracked counters are zeroed by the PtrListTest fixture before each of its tests. They let the
 * ownership tests check exactly how many objects were destroyed: Delete operations destroy each
 * distinct non-null element once, while Clear, Remove and destroying the list leave elements
 * alive.
 */
#include <gtest/gtest.h>

#include <vector>

#include "basalt/ptrlist.h"

namespace basalt {
namespace {

// Counts live instances so that deletions can be checked exactly.
struct Tracked {
    // Rises with each construction and falls with each destruction, so zero at the end of a test
    // means no element was left alive.
    static int alive;
    // Counts destructor runs, so a test can tell that a pointer stored twice was destroyed only
    // once.
    static int deleted;
    int id;
    explicit Tracked(int i = 0) : id(i) { ++alive; }
    ~Tracked() {
        --alive;
        ++deleted;
    }
};
int Tracked::alive = 0;
int Tracked::deleted = 0;

class PtrListTest : public ::testing::Test {
protected:
    // The counters are statics that persist across tests in one process, so each fixture test
    // starts them from zero.
    void SetUp() override { Tracked::alive = Tracked::deleted = 0; }
};

// Collects ids in index order so a whole list can be compared with one expectation; operator[] on
// DynList<Tracked> yields a Tracked*.
std::vector<int> Ids(const DynList<Tracked>& list) {
    std::vector<int> ids;
    for (uint64_t i = 0; i < list.Count(); ++i)
        ids.push_back(list[i]->id);
    return ids;
}

// Turns an integer into a distinct pointer value; the tests that use it only compare stored
// addresses and never dereference them.
void* P(intptr_t v) { return reinterpret_cast<void*>(v); }

TEST(PtrList, GrowsInBlocksOf256AndNeverShrinks) {
    PtrList list;
    // An empty list has allocated nothing until the first Add.
    EXPECT_EQ(list.Capacity(), 0u);
    EXPECT_EQ(list.Items(), nullptr);
    // Add returns the count after appending.
    EXPECT_EQ(list.Add(P(1)), 1u);
    EXPECT_EQ(list.Capacity(), 256u);
    for (intptr_t i = 2; i <= 256; ++i)
        list.Add(P(i));
    // 256 entries fill the first block exactly; only the 257th forces growth.
    EXPECT_EQ(list.Capacity(), 256u);
    list.Append(P(257));
    EXPECT_EQ(list.Capacity(), 512u);
    for (uint64_t i = 0; i < list.Count(); ++i)
        ASSERT_EQ(list[i], P(static_cast<intptr_t>(i + 1)));
    // Clear drops the entries but keeps the 512-slot array.
    list.Clear();
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_EQ(list.Capacity(), 512u);

    PtrList reserved;
    // Reserve rounds up to a multiple of 256 and never shrinks: 1000 needs four blocks, giving
    // 1024, while 100 after 512 leaves 512.
    const struct { uint64_t n, capacity; } cases[] = {{1, 256}, {256, 256}, {257, 512}, {100, 512}, {1000, 1024}};
    for (const auto& c : cases) {
        reserved.Reserve(c.n);
        EXPECT_EQ(reserved.Capacity(), c.capacity) << c.n;
    }
}

TEST(PtrList, InsertFindRemove) {
    PtrList list;
    list.Add(P(1));
    list.Add(P(3));
    // Trace: 1 3, then Insert(1) gives 1 2 3, Insert(3) appends to give 1 2 3 4, and Insert(0)
    // gives the list shown below.
    list.Insert(1, P(2));
    list.Insert(3, P(4));  // at count: appends
    list.Insert(0, P(2));
    // 2 1 2 3 4
    EXPECT_EQ(list.Count(), 5u);
    EXPECT_EQ(list.Find(P(2)), 0);
    // The second argument is where the search starts: from index 1 the next 2 is at index 2, and
    // from index 2 on there is no 1 left.
    EXPECT_EQ(list.Find(P(2), 1), 2);
    EXPECT_EQ(list.Find(P(9)), -1);
    EXPECT_EQ(list.Find(P(1), 2), -1);

    list.Remove(P(2));  // first occurrence only
    EXPECT_EQ(list.Count(), 4u);
    EXPECT_EQ(list[0], P(1));
    EXPECT_EQ(list[1], P(2));
    list.Remove(P(9));  // absent: nothing
    EXPECT_EQ(list.Count(), 4u);
    // The list is 1 2 3 4 2 here, so RemoveAllOf has two entries to drop.
    list.Add(P(2));
    list.RemoveAllOf(P(2));
    ASSERT_EQ(list.Count(), 3u);
    EXPECT_EQ(list[0], P(1));
    EXPECT_EQ(list[1], P(3));
    EXPECT_EQ(list[2], P(4));
    // RemoveAt shifts later entries down, so 4 moves from index 2 to index 1.
    list.RemoveAt(1);
    EXPECT_EQ(list[1], P(4));
}

TEST(PtrList, InsertGrowsAFullArray) {
    PtrList list;
    for (intptr_t i = 0; i < 256; ++i)
        list.Add(P(i + 1));
    // The array is full, so Insert must grow it before shifting; the old last entry, 256, ends at
    // index 256.
    list.Insert(0, P(1000));
    EXPECT_EQ(list.Capacity(), 512u);
    EXPECT_EQ(list[0], P(1000));
    EXPECT_EQ(list[256], P(256));
}

TEST(PtrList, MoveClampsAndRotates) {
    const struct { uint64_t from, to; std::vector<intptr_t> expected; } cases[] = {
        {0, 99, {2, 3, 4, 1}},  // beyond the end: last
        {3, 0, {4, 1, 2, 3}},   // last to first rotates by one
        {1, 2, {1, 3, 2, 4}},
        {2, 2, {1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        PtrList list;
        for (intptr_t i = 1; i <= 4; ++i)
            list.Add(P(i));
        // Move takes the entry out and reinserts it at the target, clamped to the last index:
        // moving index 1 to 2 gives 1 3 2 4.
        list.Move(c.from, c.to);
        ASSERT_EQ(list.Count(), 4u);
        for (uint64_t i = 0; i < 4; ++i)
            EXPECT_EQ(list[i], P(c.expected[i])) << c.from << "->" << c.to << " at " << i;
    }
}

TEST(PtrList, AddAllAppendsPointersInOrder) {
    PtrList a, b;
    a.Add(P(1));
    b.Add(P(2));
    b.Add(P(3));
    a.AddAll(b);
    ASSERT_EQ(a.Count(), 3u);
    EXPECT_EQ(a[2], P(3));
    // Appending a list to itself is expected to copy the three entries present before the call,
    // giving 1 2 3 1 2 3.
    a.AddAll(a);  // itself
    ASSERT_EQ(a.Count(), 6u);
    EXPECT_EQ(a[5], P(3));
}

TEST(PtrList, RemoveLastClampsToCount) {
    PtrList list;
    for (intptr_t i = 1; i <= 3; ++i)
        list.Add(P(i));
    list.RemoveLast(1);
    EXPECT_EQ(list.Count(), 2u);
    // Asking for more than the count empties the list instead of failing.
    list.RemoveLast(10);
    EXPECT_EQ(list.Count(), 0u);
}

TEST(PtrList, BaseDeleteOperationsDestroyNothing) {
    PtrList list;
    // A stack int: the base list has no element type, so DeleteAll must only empty the list and
    // never free this address.
    int value = 5;
    list.Add(&value);
    list.DeleteAll();
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_EQ(value, 5);
}

TEST_F(PtrListTest, DeleteAllDeletesEachDistinctElementOnce) {
    DynList<Tracked> list;
    auto* a = new Tracked(1);
    auto* b = new Tracked(2);
    list.Add(a);
    list.Add(b);
    // a is stored twice, yet the expected deleted count of 2 shows each distinct pointer is
    // destroyed once.
    list.Add(a);
    list.Add(nullptr);  // ignored by the deleter
    list.DeleteAll();
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_EQ(Tracked::alive, 0);
    EXPECT_EQ(Tracked::deleted, 2);
}

TEST_F(PtrListTest, DeleteOfAbsentPointerStillDeletesIt) {
    DynList<Tracked> list;
    auto* kept = new Tracked(1);
    list.Add(kept);
    // Delete destroys its argument even when the list does not hold it, and leaves the list
    // unchanged.
    list.Delete(new Tracked(2));
    EXPECT_EQ(list.Count(), 1u);
    EXPECT_EQ(list[0], kept);
    EXPECT_EQ(Tracked::alive, 1);
    list.Delete(kept);
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_EQ(Tracked::alive, 0);
}

TEST_F(PtrListTest, DeleteAtLastAndAllOf) {
    DynList<Tracked> list;
    for (int i = 1; i <= 5; ++i)
        list.Add(new Tracked(i));
    // Trace: 1 2 3 4 5, DeleteAt(1) destroys 2, DeleteLast(2) destroys 4 and 5, DeleteAllOf
    // removes both copies of 1 but destroys it once, and the final DeleteLast destroys 3: five
    // destructions in all.
    list.DeleteAt(1);
    EXPECT_EQ(Ids(list), (std::vector<int>{1, 3, 4, 5}));
    list.DeleteLast(2);
    EXPECT_EQ(Ids(list), (std::vector<int>{1, 3}));
    Tracked* first = list[0];
    list.Add(first);
    list.DeleteAllOf(first);
    EXPECT_EQ(Ids(list), (std::vector<int>{3}));
    list.DeleteLast(10);  // more than count empties the list
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_EQ(Tracked::alive, 0);
    EXPECT_EQ(Tracked::deleted, 5);
}

TEST_F(PtrListTest, DestroyingOrClearingLeavesElementsAlive) {
    auto* a = new Tracked(1);
    {
        DynList<Tracked> list;
        list.Add(a);
        // Clear, Remove and the list's destructor only drop pointers; the test deletes a itself
        // afterwards.
        list.Clear();
        list.Add(a);
        list.Remove(a);
        list.Add(a);
    }
    EXPECT_EQ(Tracked::alive, 1);
    delete a;
}

TEST_F(PtrListTest, DeletingAnInnerListFreesOnlyItsArray) {
    DynList<DynList<Tracked>> outer;
    auto* inner = new DynList<Tracked>;
    auto* element = new Tracked(7);
    inner->Add(element);
    outer.Add(inner);
    // Deleting the inner list runs its destructor, which drops its pointers without destroying
    // them, as the previous test shows for DynList.
    outer.DeleteAll();
    EXPECT_EQ(Tracked::alive, 1);  // the inner list's element survives
    delete element;
}

TEST(DynList, DeleteThroughBasePointerUsesTheElementType) {
    struct Base {
        virtual ~Base() = default;
    };
    struct Derived : Base {
        explicit Derived(bool* flag) : m_flag(flag) {}
        ~Derived() override { *m_flag = true; }
        bool* m_flag;
    };
    bool destroyed = false;
    DynList<Base> list;
    list.Add(new Derived(&destroyed));
    // Called through the PtrList base, DeleteAll is still expected to delete the element as a
    // Base; the virtual destructor then runs ~Derived and sets the flag.
    PtrList& base = list;
    base.DeleteAll();
    EXPECT_TRUE(destroyed);
}

TEST(DynList, VoidListFreesRawBlocks) {
    // The elements are raw blocks from MemAlloc rather than objects, so there is no destructor to
    // run.
    DynList<void*> list;
    list.Add(MemAlloc(64));
    list.Add(MemAlloc(1));
    list.DeleteAll();  // LeakSanitizer/ASan check the blocks are released correctly
    EXPECT_EQ(list.Count(), 0u);
}

}  // namespace
}  // namespace basalt
