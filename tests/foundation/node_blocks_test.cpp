#include "foundation/node_blocks.h"

#include <gtest/gtest.h>

#include <list>
#include <string>
#include <thread>
#include <vector>

namespace pelm::test {
namespace {

using Node_List = std::list<std::string, Node_Block_Allocator<std::string>>;

/// Longer than a string keeps in itself, so that each node also holds memory of the heap.
std::string Value(int index) { return "value of node number " + std::to_string(index); }

/// Enough nodes to fill several blocks.
constexpr int Many = 20000;

Node_List Read_Nodes(int count, int first = 0) {
    Node_List list;
    for (int index = first; index < first + count; ++index) list.push_back(Value(index));
    return list;
}

void Expect_Values(const Node_List& list, int first = 0) {
    int index = first;
    for (const std::string& value : list) ASSERT_EQ(value, Value(index++));
}

TEST(Node_Blocks, A_Block_Goes_Back_When_The_Reading_Is_Over_And_Its_Last_Node_Has_Gone) {
    const int64_t before = node_blocks::Blocks_Held();
    // The node kept last lies in the first block, one in the middle, or the one that the reading was filling.
    for (const int kept : {0, Many / 2, Many - 1}) {
        Node_List list;
        {
            const Node_Block_Reading reading;
            list = Read_Nodes(Many);
            list.pop_front();  // freed while the reading still fills the blocks
            list.push_front(Value(0));
            EXPECT_GT(node_blocks::Blocks_Held(), before + 2);
        }
        Expect_Values(list);
        const auto last = std::next(list.begin(), kept);
        list.erase(list.begin(), last);
        list.erase(std::next(last), list.end());
        ASSERT_EQ(list.front(), Value(kept));
        EXPECT_EQ(node_blocks::Blocks_Held(), before + 1) << kept;
        list.clear();
        EXPECT_EQ(node_blocks::Blocks_Held(), before) << kept;
    }
}

TEST(Node_Blocks, Nodes_Outside_A_Reading_Or_Made_For_What_Outlives_It_Come_From_The_Heap) {
    const int64_t before = node_blocks::Blocks_Held();
    Node_List outside = Read_Nodes(100);
    EXPECT_EQ(node_blocks::Blocks_Held(), before);
    Node_List kept;
    {
        const Node_Block_Reading reading;
        Node_List read = Read_Nodes(Many);
        {
            const Heap_Nodes heap;
            kept = Read_Nodes(100);
            // A reading opened there fills blocks of its own, and the heap comes back after it.
            const Node_Block_Reading inner;
            Node_List inner_nodes = Read_Nodes(10);
            EXPECT_GT(node_blocks::Blocks_Held(), before + 1);
        }
        read.push_back(Value(Many));
        Expect_Values(read);
    }
    // Nothing read in a reading is left, so none of its blocks is.
    EXPECT_EQ(node_blocks::Blocks_Held(), before);
    Expect_Values(kept);
    Expect_Values(outside);
}

TEST(Node_Blocks, Lists_Of_Both_Memories_Splice_Swap_And_Move_Into_Each_Other) {
    const int64_t before = node_blocks::Blocks_Held();
    Node_List heap = Read_Nodes(50, 0);
    Node_List blocks;
    {
        const Node_Block_Reading reading;
        blocks = Read_Nodes(Many, 50);
    }
    heap.splice(heap.end(), blocks);
    EXPECT_TRUE(blocks.empty());
    Expect_Values(heap);
    Node_List other = Read_Nodes(3, 7);
    other.swap(heap);
    Expect_Values(other);
    Expect_Values(heap, 7);
    heap = std::move(other);
    Expect_Values(heap);
    // Nodes of the blocks in a list that lies in the heap, and the reverse, go back all the same.
    Node_List head;
    head.splice(head.end(), heap, heap.begin(), std::next(heap.begin(), 60));
    Expect_Values(head);
    head.clear();
    EXPECT_GT(node_blocks::Blocks_Held(), before);
    heap.clear();
    EXPECT_EQ(node_blocks::Blocks_Held(), before);
}

TEST(Node_Blocks, Nodes_Freed_On_Other_Threads_Give_Their_Blocks_Back) {
    const int64_t before = node_blocks::Blocks_Held();
    constexpr int Threads = 8;
    for (const bool reading_open : {false, true}) {
        std::vector<Node_List> shares(Threads);
        std::vector<std::thread> threads;
        {
            const Node_Block_Reading reading;
            Node_List read = Read_Nodes(Many);
            for (Node_List& share : shares) {
                share.splice(share.end(), read, read.begin(), std::next(read.begin(), Many / Threads));
            }
            // Freed while the reading may still fill its last block, or after it is over.
            for (Node_List& share : shares) threads.emplace_back([&share] { share.clear(); });
            if (reading_open) {
                for (std::thread& thread : threads) thread.join();
            }
        }
        for (std::thread& thread : threads) {
            if (thread.joinable()) thread.join();
        }
        EXPECT_EQ(node_blocks::Blocks_Held(), before) << reading_open;
    }
}

TEST(Node_Blocks, Readings_On_Threads_At_Once_Keep_Their_Own_Blocks) {
    const int64_t before = node_blocks::Blocks_Held();
    std::vector<Node_List> lists(4);
    std::vector<std::thread> threads;
    for (size_t index = 0; index < lists.size(); ++index) {
        threads.emplace_back([&lists, index] {
            const Node_Block_Reading reading;
            lists[index] = Read_Nodes(Many / 4, int(index) * Many);
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (size_t index = 0; index < lists.size(); ++index) Expect_Values(lists[index], int(index) * Many);
    lists.clear();
    EXPECT_EQ(node_blocks::Blocks_Held(), before);
}

}  // namespace
}  // namespace pelm::test
